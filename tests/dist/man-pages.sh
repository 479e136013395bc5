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
check "halvo.conf(5) has an entry for each of the 42 keywords" \
  test "$(sed -n 's/^ *{"\([a-z]*\)", .*/\1/p' "$src/src/config/keywords.cc" | wc -l)" -eq 42 -a "${#undocumented[@]}" -eq 0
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
for example in nightly-backup weekday-reminder weekly-reboot laptop-catchup; do
  file="$src/examples/$example.conf"
  grep -v '^$' "$file" | sed -E 's/^ +//' >"$scratch/$example-lines"
  check "$example.conf is shown in halvo.conf(5)" in_order "$scratch/page-lines" "$scratch/$example-lines"
done
for example in halvo nightly-backup weekday-reminder weekly-reboot first-minute laptop-catchup; do
  check "halvo check reads $example.conf without a message" \
    bash -c "'$halvo' check '-c$src/examples/$example.conf' >/dev/null"
done

# The README's first configuration reads cleanly too.
awk '/^## A first configuration/ { on = 1 } on && /^```$/ { if (inside) exit; inside = 1; next } inside' \
  "$src/README.md" >"$scratch/first.conf"
check "the README's first configuration reads without a message" \
  bash -c "test -s '$scratch/first.conf' && '$halvo' check '-c$scratch/first.conf' >/dev/null"

# The guide and the pages point at each other, and every link between the
# Markdown pages leads to a file and, with a #, to one of its headings.
for page in "${pages[@]}"; do
  check "$(basename "$page") names the guide in SEE ALSO" \
    bash -c "sed -n '/^\.SH SEE ALSO/,\$p' '$page' | grep -q 'guide\.md'"
done
check "links in README.md and docs/*.md lead somewhere" python3 - "$src" <<'PY'
import pathlib, re, sys
root = pathlib.Path(sys.argv[1])
def slug(heading):
    heading = re.sub(r"[`*_]", "", heading.strip().lower())
    return re.sub(r"[^\w\- ]", "", heading).replace(" ", "-")
def anchors(path):
    return {slug(line.lstrip("#")) for line in path.read_text().splitlines() if line.startswith("#")}
bad = []
for page in [root / "README.md", *sorted((root / "docs").glob("*.md"))]:
    for target in re.findall(r"\]\(([^)\s]+)\)", page.read_text()):
        if re.match(r"[a-z]+:", target):
            continue
        file, _, anchor = target.partition("#")
        dest = (page.parent / file).resolve() if file else page
        if not dest.exists():
            bad.append(f"{page.name}: {target}: no such file")
        elif anchor and (dest.is_dir() or anchor not in anchors(dest)):
            bad.append(f"{page.name}: {target}: no such heading")
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY

finish
