#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`, clang) and runs each one for
# the given number of seconds (default 60), one after the other, from the
# seed corpora in fuzz/seeds/ (and examples/ for the reader) with the
# keyword dictionaries. The corpora grow in build/fuzz/corpus/TARGET; a
# finding is written to build/fuzz/findings/ and fails the run.
#   tools/fuzz.sh 60                 a short run of each target
#   tools/fuzz.sh 3600 reader_fuzz   a long run of one target
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if (( ${#targets[@]} == 0 )); then targets=(reader_fuzz cron_fuzz expand_fuzz); fi

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz || exit 1

root="$PWD"
mkdir -p build/fuzz/findings
failed=()
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  cp -n fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null
  if [[ "$name" == reader ]]; then cp -n examples/*.conf "$corpus"/; fi
  echo "=== fuzz: $target for ${seconds}s"
  # -malloc_limit_mb: a single allocation beyond it is a finding.
  if ! (cd build/fuzz/findings && "$root/build/fuzz/fuzz/$target" \
          -dict="$root/fuzz/$name.dict" -max_total_time="$seconds" \
          -malloc_limit_mb=256 -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
          "$root/$corpus" 2>&1 | grep -v '^#[0-9]'); then
    failed+=("$target")
  fi
done
if (( ${#failed[@]} > 0 )); then
  echo "FUZZ FINDINGS: ${failed[*]} (see build/fuzz/findings/)"
  exit 1
fi
echo "Fuzz runs clean: ${targets[*]}"
