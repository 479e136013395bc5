#!/usr/bin/env bash
# The catch-up policies in the Windows service under Wine's service manager,
# its timer made to fire late as after a sleep (catchup_lib.sh): the
# service's own process, found by its command line in this run's prefix, is
# stopped for longer than the grace and continued. Wine's waitable timer
# lives in the wineserver, which keeps running: the timer is signalled on
# time and the service sees it only when it runs again, as after a sleep.
halvo_exe=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/catchup_lib.sh"
export TZ=UTC
. "$(dirname "$0")/wine_session.sh"

install_halvo_into_prefix
read_log() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r'; }
runs() { [ -f "$dir/catchup.log" ] && read_log "$dir/catchup.log" | log_entries | grep -cxF "run $1"; }

catchup_conf "$(time_ahead 6)" | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$dir/catchup.conf"
halvo install '-cC:\tovrin\catchup.conf' '-lC:\tovrin\catchup.log' >/dev/null 2>&1
halvo start >/dev/null 2>&1

# The service's process: a process of this prefix whose command line runs
# halvo.exe srv. Only ever this one, which this script started.
service_pid() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    tr '\0' ' ' <"$p/cmdline" 2>/dev/null | grep -qi 'halvo\.exe.* srv' || continue
    echo "${p#/proc/}"
    return 0
  done
  return 1
}
pid=
for ((i = 0; i < 100; i++)); do
  pid=$(service_pid) && break
  sleep 0.1
done
check "the service's process is found" test -n "$pid"
if [ -n "$pid" ]; then
  cleanup_hooks+=("kill -CONT $pid 2>/dev/null")
  catchup_gap "$pid" runs
  sleep 3
fi
stop_and_remove_service "$dir/catchup.log"

read_log "$dir/catchup.log" >"$scratch/catchup.log"
check "the service stopped through the service manager" grep -q " - Stopped\.$" "$scratch/catchup.log"
[ -n "$pid" ] && check_catchup runs
check "no run was refused" bash -c "! grep -q \"can't execute\" '$scratch/catchup.log'"
finish
