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

# --- Across a restart, with the run history: a job with catchup last that
# had a time while the service was stopped runs once right after start; its
# twin under all does not. Without the history nothing runs at start.
conf=$scratch/restart.conf
runs_file=$scratch/runs.jsonl
start=$(time_ahead 2)
for policy in all last; do
  cat <<CONF
task $policy {
  logstart off
  writetolog run $policy
}
job {
  task $policy
  starttime $start
  period 10
  catchup $policy
}
CONF
done >"$conf"

# Runs the service for $1 seconds with the options after it; the log's new
# entries (after its last "Started.") in $scratch/part.
run_for() {
  local seconds=$1
  shift
  : >"$scratch/part.log"
  "$halvo" srv "-c$conf" "-l$scratch/part.log" "$@" >/dev/null 2>&1 &
  local p=$!
  cleanup_hooks+=("kill -KILL $p 2>/dev/null")
  sleep "$seconds"
  kill -TERM "$p"
  wait_for_end "$p" 10 || kill -KILL "$p"
  log_entries <"$scratch/part.log" >"$scratch/part"
}
part_runs() { grep -cxF "run $1" "$scratch/part"; }

run_for 4 "-r$runs_file"
check "first start: both jobs ran once" test "$(part_runs all)" = 1 -a "$(part_runs last)" = 1
sleep 12  # the service is stopped over at least one of their times
run_for 2 "-r$runs_file"
check "restart with the history: last runs once at start, all does not ($(part_runs last), $(part_runs all))" \
  test "$(part_runs last)" = $(($(part_runs all) + 1))
check "the history records the missed time as the run's due moment" \
  python3 -c "import json,sys; r=[json.loads(l) for l in open(sys.argv[1])]; l=[x for x in r if x.get('task')=='last']; sys.exit(not (len(l)==2 and l[1]['due']>l[0]['due']))" "$runs_file"
sleep 12
run_for 2
check "restart without a history: nothing runs at start ($(part_runs last), $(part_runs all))" \
  test "$(part_runs last)" = "$(part_runs all)"
finish
