#!/usr/bin/env bash
# The catch-up policies in the real service, with its timer made to fire
# late as after a sleep: the service is stopped with SIGSTOP for longer than
# the grace and continued with SIGCONT. To its timer, a stopped process is a
# computer that slept; nothing in the executable knows it is a test. Three
# jobs share one grid of 2 seconds, one per policy: after the gap, all makes
# up every missed run, last one run for all of them, none no run.
halvo=$1
. "$(dirname "$0")/lib.sh"
export TZ=UTC

conf=$scratch/catchup.conf
log=$scratch/catchup.log
start=$(time_ahead 3)
{
  for policy in all last none; do
    cat <<CONF
task $policy {
  logstart off
  writetolog run $policy
}
job {
  task $policy
  starttime $start
  period 2
  catchup $policy
}
CONF
  done
} >"$conf"

check "halvo check reads the configuration" bash -c "'$halvo' check '-c$conf' >/dev/null"

"$halvo" srv "-c$conf" "-l$log" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill -CONT $pid 2>/dev/null; kill -KILL $pid 2>/dev/null")

runs() { log_entries <"$log" | grep -cxF "run $1"; }
# Until the first runs, then the "sleep": 11 seconds, five or six moments.
for ((i = 0; i < 100; i++)); do
  [ -f "$log" ] && [ "$(runs none)" -ge 1 ] && break
  sleep 0.1
done
kill -STOP "$pid"
before_all=$(runs all) before_last=$(runs last) before_none=$(runs none)
sleep 11
kill -CONT "$pid"
sleep 1
burst_all=$(($(runs all) - before_all))
burst_last=$(($(runs last) - before_last))
burst_none=$(($(runs none) - before_none))
sleep 3
kill -TERM "$pid"
wait_for_end "$pid" 10 || { kill -KILL "$pid"; wait "$pid"; status=kill; }

check "the service ends on SIGTERM with code 0" test "$status" = 0
check "the three jobs ran alike before the gap ($before_all, $before_last, $before_none)" \
  test "$before_all" = "$before_last" -a "$before_last" = "$before_none"
echo "  right after the gap: all $burst_all, last $burst_last, none $burst_none"
check "all: every missed run at once (at least 4)" test "$burst_all" -ge 4
check "last: one run for all the missed ones (the next may follow)" test "$burst_last" -ge 1 -a "$burst_last" -le 2
check "none: only the runs still ahead" test "$burst_none" -le 1
# The jobs share their grid, so the counts over the whole run differ by the
# missed runs exactly: none has them all less, last one more than none.
all=$(runs all) last=$(runs last) none=$(runs none)
echo "  over the whole run: all $all, last $last, none $none"
check "last ran once more than none" test "$last" = $((none + 1))
check "all ran every missed moment" test $((all - none)) -ge 4
check "no run was refused" bash -c "! grep -q \"can't execute\" '$log'"
finish
