#!/usr/bin/env bash
# The man pages: lint-clean under mandoc and groff, every section rendered by
# man, every keyword and every reader message of the configuration language
# described, and the worked examples of halvo.conf(5) the same as the files in
# examples/, which the real reader accepts.
# Usage: man-pages.sh HALVO SOURCE_DIR
halvo=$1
src=$2
. "$src/tests/e2e/lib.sh"
pages=("$src/docs/tovrin.8" "$src/docs/halvo.conf.5")

render() { MANWIDTH=100 man -E ascii -l "$1" 2>"$scratch/man.err"; }

for page in "${pages[@]}"; do
  name=$(basename "$page")
  check "$name: mandoc -T lint is silent" bash -c "out=\$(mandoc -T lint '$page' 2>&1) && [ -z \"\$out\" ] || { echo \"\$out\"; false; }"
  check "$name: groff gives no warning" bash -c "out=\$(groff -man -t -ww -z '$page' 2>&1) && [ -z \"\$out\" ] || { echo \"\$out\"; false; }"
  render "$page" >"$scratch/$name.txt"
  check "$name: man -l renders without a message" test ! -s "$scratch/man.err"
  missing=()
  while read -r heading; do
    grep -qxF "$heading" "$scratch/$name.txt" || missing+=("$heading")
  done < <(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$page")
  check "$name: every section is shown" test "${#missing[@]}" -eq 0
  (( ${#missing[@]} == 0 )) || echo "  not shown: ${missing[*]}"
done

check "tovrin(8) refers to halvo.conf(5)" grep -q 'halvo.conf(5)' "$scratch/tovrin.8.txt"

# Every keyword has its own entry: a tag that begins with the keyword.
undocumented=()
for keyword in $(sed -n 's/^ *{"\([a-z]*\)", .*/\1/p' "$src/src/config/keywords.cc"); do
  awk -v kw="$keyword" 'prev == ".TP" && ($0 ~ "^\\.(B|BI|BR) \"?" kw "( |\"|$)") { found = 1 } { prev = $0 } END { exit !found }' \
    "$src/docs/halvo.conf.5" || undocumented+=("$keyword")
done
check "halvo.conf(5) has an entry for each of the 37 keywords" \
  test "$(sed -n 's/^ *{"\([a-z]*\)", .*/\1/p' "$src/src/config/keywords.cc" | wc -l)" -eq 37 -a "${#undocumented[@]}" -eq 0
(( ${#undocumented[@]} == 0 )) || echo "  no entry: ${undocumented[*]}"

# Every message of the reader: the fixed text that follows its two blanks.
flat=$(tr -s ' \n' '  ' <"$scratch/halvo.conf.5.txt")
unexplained=()
while IFS= read -r message; do
  message=${message%% }
  [[ "$flat" == *"$message"* ]] || unexplained+=("$message")
done < <(cat "$src"/src/config/*.cc | grep -v '^ *//' | tr -d '\n' |
         grep -oE 'LogWriter\(\{u"  ", u"[^"]+"|LogWriter\(\{u" [A-Z][^"]+"' | sed -E 's/.*u"(  ", u")?//; s/"$//; s/^ //')
check "halvo.conf(5) explains every reader message" test "${#unexplained[@]}" -eq 0
(( ${#unexplained[@]} == 0 )) || printf '  not explained: %s\n' "${unexplained[@]}"

# The worked examples: the page shows each file line by line, and each file
# reads without a message.
sed -E 's/^ +//' "$scratch/halvo.conf.5.txt" >"$scratch/page-lines"
for example in nightly-backup weekday-reminder weekly-reboot; do
  file="$src/examples/$example.conf"
  grep -v '^$' "$file" | sed -E 's/^ +//' >"$scratch/$example-lines"
  check "$example.conf is shown in halvo.conf(5)" in_order "$scratch/page-lines" "$scratch/$example-lines"
done
for example in halvo nightly-backup weekday-reminder weekly-reboot first-minute; do
  check "halvo check reads $example.conf without a message" \
    bash -c "'$halvo' check '-c$src/examples/$example.conf' >/dev/null"
done

finish
