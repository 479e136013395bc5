#!/usr/bin/env bash
# The Windows zip: built by cpack from the Windows build tree, it holds
# halvo.exe, the example configuration in UTF-16LE, the editor files, README.txt and the
# license; the extracted halvo.exe, run under Wine, reads the example.
# Usage: windows-zip.sh BUILD_DIR SOURCE_DIR
build=$1
src=$2
. "$src/tests/e2e/lib.sh"

out="$scratch/out"
check "cpack -G ZIP builds the zip" \
  bash -c "cd '$build' && cpack -G ZIP -B '$out' >'$scratch/cpack.log' 2>&1 || { cat '$scratch/cpack.log'; false; }"
zip=$(ls "$out"/tovrin-*-win64.zip 2>/dev/null | head -n 1)
[ -n "$zip" ] || { echo "no zip was made"; finish; exit 1; }

top=$(basename "$zip" .zip)
cmake -E tar tf "$zip" | sed "s|^$top/||" | grep -v '/$' | sort >"$scratch/contents"
printf '%s\n' LICENSE.txt README.txt editors/textmate/halvo.tmLanguage.json editors/vim/ftdetect/halvo.vim \
  editors/vim/syntax/halvo.vim examples/halvo.conf halvo.exe | sort >"$scratch/expected"
check "the zip holds halvo.exe, the example, the editor files, README.txt and the license, in one folder" \
  diff "$scratch/expected" "$scratch/contents"

mkdir -p "$scratch/x"
(cd "$scratch/x" && cmake -E tar xf "$zip")
dir="$scratch/x/$top"
check "the example is UTF-16LE with its byte-order mark" \
  bash -c "[ \"\$(head -c 2 '$dir/examples/halvo.conf' | od -An -tx1 | tr -d ' ')\" = fffe ]"
check "the example is the one in examples/" cmp "$dir/examples/halvo.conf" "$src/examples/halvo-utf16.conf"
check "README.txt and LICENSE.txt have Windows line ends" \
  bash -c "grep -q \$'\\r\$' '$dir/README.txt' && grep -q \$'\\r\$' '$dir/LICENSE.txt'"
check "README.txt says how to install, start and stop, and where the log goes" \
  bash -c "grep -q 'halvo install' '$dir/README.txt' && grep -q 'halvo start' '$dir/README.txt' &&
           grep -q 'halvo stop' '$dir/README.txt' && grep -q 'halvo.log' '$dir/README.txt'"
check "README.txt covers check, status, history and where the run history is" \
  bash -c "grep -q 'halvo check' '$dir/README.txt' && grep -q 'halvo status' '$dir/README.txt' &&
           grep -q 'halvo history' '$dir/README.txt' && grep -q 'halvo.runs.jsonl' '$dir/README.txt'"
check "the extracted halvo.exe reads the example without a message" \
  bash -c "cd '$dir' && '$build/wine-run' halvo.exe check -cexamples\\\\halvo.conf >'$scratch/check.out' 2>&1 &&
           grep -q 'Readed.' '$scratch/check.out' || { cat '$scratch/check.out'; false; }"

finish
