#!/usr/bin/env bash
# The log commands in a task of the Windows service under Wine's service
# manager: writetolog with the status of the step before, a date and a time
# through the platform's formatter, and %%; closelogfile, writing while
# closed, closing twice and openlogfile again, with one byte-order mark.
halvo_exe=$1
. "$(dirname "$0")/lib.sh"
export TZ=Asia/Kolkata  # half-hour offset: the codes and the stamps must both be local
export WINEPREFIX=$scratch/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

wine wineboot -i >/dev/null 2>&1
wineserver -w
wineserver -p
cleanup_hooks+=("exec 7>&-; wineserver -k 2>/dev/null; wineserver -w 2>/dev/null")
# Wine ends the session, services included, when its last ordinary process
# ends: one cmd waiting on a pipe that stays open keeps it for the whole run.
mkfifo "$scratch/keep"
wine cmd <"$scratch/keep" >/dev/null 2>&1 &
exec 7>"$scratch/keep"
wine cmd /c exit >/dev/null 2>&1

dir=$WINEPREFIX/drive_c/tovrin
mkdir -p "$dir"
cp "$halvo_exe" "$dir/halvo.exe"
halvo() { wine 'C:\tovrin\halvo.exe' "$@"; }
read_log() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r'; }

{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$dir/notes.conf" <<CONF
task notes {
  writetolog
  writetolog run %e/%r at %D{yyyy'-'MM'-'dd} %T{HH':'mm':'ss} 100%% done
  writetolog again %e
  closelogfile
  writetolog dropped while closed
  closelogfile
  if errorlevel == 1
    openlogfile
  endif
  writetolog reopened %e
}
job {
  task notes
  # a period keeps the service waiting for the next run, ready to stop
  period 3600
  starttime $(time_ahead 6)
}
CONF
halvo install '-cC:\tovrin\notes.conf' '-lC:\tovrin\notes.log' >/dev/null 2>&1
halvo start >/dev/null 2>&1
for ((i = 0; i < 300; i++)); do
  [ -f "$dir/notes.log" ] && read_log "$dir/notes.log" | grep -q "reopened" && break
  sleep 0.1
done
halvo stop >/dev/null 2>&1
for ((i = 0; i < 150; i++)); do
  read_log "$dir/notes.log" | grep -q " - Stopped\.$" && break
  sleep 0.1
done
halvo remove >/dev/null 2>&1

log=$scratch/notes.log
read_log "$dir/notes.log" >"$log"
log_entries <"$log" >"$scratch/got"
cat >"$scratch/want" <<'WANT'
Started.
again 0
Log file closed.
Log file opened.
reopened 0
Stopped.
WANT
check "the configuration is read without a message" test "$(grep -c '^  ' "$scratch/got")" = 0
check "the entries in order" in_order "$scratch/got" "$scratch/want"
check "nothing is written while the log is closed" test "$(grep -c dropped "$log")" = 0
check "one byte-order mark: reopening appends" \
  test "$(od -An -tx2 -v -w2 "$dir/notes.log" | grep -c feff)" = 1
# The failed empty writetolog before it: errorlevel 1, result 0.
line=$(grep -E ' - run ' "$log")
stamp=$(sed -E 's/^([0-9]{2})-([0-9]{2})-([0-9]{4}) ([0-9:]{8}) - .*/\3-\2-\1 \4/' <<<"$line")
expanded=$(sed -E 's/.* - run 1\/0 at ([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}) 100% done$/\1/' <<<"$line")
check "the run line reads 'run 1/0 at DATE TIME 100% done' (got '$line')" \
  grep -qE '^[0-9-]{10} [0-9:]{8} - run 1/0 at [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} 100% done$' <<<"$line"
gap=$(( $(date -d "$stamp" +%s) - $(date -d "$expanded" +%s) ))
check "the date and time are the log's own local time (stamp $stamp, text $expanded)" test "$gap" -ge 0 -a "$gap" -le 1

finish
