#!/usr/bin/env bash
# The catch-up policies in the real Linux service, its timer made to fire
# late as after a sleep (catchup_lib.sh): after the gap, all makes up every
# missed run, last one run for all of them, none no run.
halvo=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/catchup_lib.sh"
export TZ=UTC

conf=$scratch/catchup.conf
log=$scratch/catchup.log
catchup_conf "$(time_ahead 3)" >"$conf"
check "halvo check reads the configuration" bash -c "'$halvo' check '-c$conf' >/dev/null"

"$halvo" srv "-c$conf" "-l$log" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill -CONT $pid 2>/dev/null; kill -KILL $pid 2>/dev/null")

runs() { [ -f "$log" ] && log_entries <"$log" | grep -cxF "run $1"; }
catchup_gap "$pid" runs
sleep 3
kill -TERM "$pid"
wait_for_end "$pid" 10 || { kill -KILL "$pid"; wait "$pid"; status=kill; }

check "the service ends on SIGTERM with code 0" test "$status" = 0
check_catchup runs
check "no run was refused" bash -c "! grep -q \"can't execute\" '$log'"
finish
