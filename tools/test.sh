#!/usr/bin/env bash
# Installs what is missing, checks that includes point down
# (tools/check-includes.sh), builds every target and runs every test:
# native, native with AddressSanitizer and UndefinedBehaviorSanitizer,
# native with ThreadSanitizer, and the Windows build under Wine; then, when
# clang and its libFuzzer runtime are there, a short run of each fuzz
# target (tools/fuzz.sh). Exits non-zero when anything fails. Presets can be
# named to run a subset ("fuzz" names the fuzz run).
set -uo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh || exit 1

presets=("$@")
if (( ${#presets[@]} == 0 )); then
  presets=(native native-asan native-tsan windows)
  if command -v clang++ >/dev/null &&
     echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
       clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null; then
    presets+=(fuzz)
  fi
fi

failed=()
echo "=== includes point down"
bash tools/check-includes.sh || failed+=("includes")

for preset in "${presets[@]}"; do
  if [[ "$preset" == fuzz ]]; then
    # About a minute per target; tools/fuzz.sh builds the preset itself.
    bash tools/fuzz.sh 60 || failed+=("fuzz")
    continue
  fi
  echo "=== ${preset}: configure and build"
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset"; then
    failed+=("${preset} (build)")
    continue
  fi
  echo "=== ${preset}: test"
  retry=()
  # Under Wine a test program now and then fails to start at all (no output,
  # a hundredth of a second): such a test gets one more try; a test that
  # fails in its own code fails both.
  if [[ "$preset" == windows ]]; then retry=(--repeat until-pass:2); fi
  if ! ctest --preset "$preset" "${retry[@]}"; then
    failed+=("${preset} (tests)")
  fi
  if [[ "$preset" == windows ]]; then
    # End the tests' Wine session, so that nothing outlives the run.
    WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -k 2>/dev/null
    WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -w 2>/dev/null
  fi
done

if (( ${#failed[@]} > 0 )); then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All test sets passed: ${presets[*]}"
