#!/usr/bin/env bash
# `halvo import` with the real executable: a crontab from a file and from
# standard input, the exit codes, the lines it cannot import, and an
# imported system crontab run by the service as root, whose @reboot entry
# starts its program as nobody without a password.
halvo=$1
. "$(dirname "$0")/lib.sh"
export TZ=UTC
helper=$(dirname "$halvo")/halvo_test_helper
checks_clean() { "$halvo" check "-c$1" >/dev/null; }

cat >"$scratch/crontab" <<'CRONTAB'
# m h dom mon dow command
MAILTO=root
0 9 * * mon-fri echo "weekday" > /dev/null
30 4 1 jan,jul sun date +\%F
@daily run-parts /etc/cron.daily
0 0 * * 7 printf '%s\n' "$HOME"
CRONTAB
"$halvo" import "$scratch/crontab" >"$scratch/user.conf" 2>"$scratch/user.err"
check "import: a clean crontab exits 0" test $? -eq 0
check "import: nothing on standard error" test ! -s "$scratch/user.err"
check "import: each entry is a job named after its line" \
  test "$(grep -c '^job cron_[0-9]* {$' "$scratch/user.conf")" -eq 4
check "import: names and 7 are kept" grep -qx '  crontime 0 0 \* \* 7' "$scratch/user.conf"
check "import: the command runs with the shell" \
  grep -qxF '    runappandwaitforclose /bin/sh -c "echo \"weekday\" > /dev/null"' "$scratch/user.conf"
check "import: an escaped % is a literal one" \
  grep -qxF '    runappandwaitforclose /bin/sh -c "date +%F"' "$scratch/user.conf"
check "import: an unescaped % is said to be standard input" grep -q 'standard input' "$scratch/user.conf"
check "import: the result checks clean" checks_clean "$scratch/user.conf"

"$halvo" import - <"$scratch/crontab" >"$scratch/stdin.conf"
check "import -: standard input gives the same" cmp -s "$scratch/user.conf" "$scratch/stdin.conf"
"$halvo" import <"$scratch/crontab" >"$scratch/none.conf"
check "import: no file reads standard input" cmp -s "$scratch/user.conf" "$scratch/none.conf"

printf '0 9 * * mom /bin/true\n@fortnightly /bin/true\n0 9 * * 8 /bin/true\n5 4 * * *\n' >"$scratch/bad"
"$halvo" import "$scratch/bad" >"$scratch/bad.conf" 2>"$scratch/bad.err"
check "import: a line it cannot read exits 3" test $? -eq 3
check "import: each such line is named on standard error" test "$(wc -l <"$scratch/bad.err")" -eq 4
check "import: ... with its reason" grep -qxF "halvo import: $scratch/bad:1: bad day-of-week field 'mom'" "$scratch/bad.err"
check "import: ... and kept as a comment" grep -qx '# 0 9 \* \* mom /bin/true' "$scratch/bad.conf"
check "import: the rest still checks clean" checks_clean "$scratch/bad.conf"
"$halvo" import --bogus >/dev/null 2>"$scratch/usage.err"
check "import: a bad option exits 1 with the usage" test $? -eq 1
check "import: ... on standard error" grep -q '^usage: halvo import' "$scratch/usage.err"
"$halvo" import "$scratch/missing" >/dev/null 2>&1
check "import: a missing file exits 2" test $? -eq 2

# --- The system form, run by the service as root: the on-start task starts
# its program as nobody, with no password anywhere.
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the service as root needs root"
  finish
  exit
fi
chmod 0711 "$scratch"
mkdir -m 0777 "$scratch/out"
cat >"$scratch/system" <<CRONTAB
SHELL=/bin/sh
@reboot nobody "$helper" identity "$scratch/out/identity"
0 0 1 1 * root /bin/true
CRONTAB
"$halvo" import --system "$scratch/system" >"$scratch/system.conf"
check "import --system: exits 0" test $? -eq 0
check "import --system: the user column is appuser, without a password" \
  bash -c "grep -qx '  appuser nobody' '$scratch/system.conf' && ! grep -q apppassword '$scratch/system.conf'"
chmod 0600 "$scratch/system.conf"
log=$scratch/system.log
"$halvo" srv "-c$scratch/system.conf" "-l$log" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill $pid 2>/dev/null")
for ((i = 0; i < 150; i++)); do [ -s "$scratch/out/identity" ] && break; sleep 0.1; done
check "appuser nobody without a password: the program ran" test -s "$scratch/out/identity"
check "... as nobody" grep -qx "uid=$(id -u nobody)" "$scratch/out/identity"
check "... with nobody's name" grep -qx "USER=nobody" "$scratch/out/identity"
kill -TERM "$pid"
wait_for_end "$pid" 10
check "the service logged no refusal" bash -c "! grep -q \"can't execute\" '$log'"

finish
