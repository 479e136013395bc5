#!/usr/bin/env bash
# Time limits and overlap policies in the Linux service: a run past its
# timelimit is cut off as "timed out" and its program ends with the
# program's children, a program that ignores SIGTERM after the grace, and
# a program started with runapp is left alone; under skip, queue and
# replace a job due every second whose task lasts 2.5 s never runs twice at
# once, and every due second is recorded.
halvo=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/history_lib.sh"
. "$(dirname "$0")/limits_lib.sh"
export TZ=UTC
runs=$scratch/runs.jsonl
log=$scratch/limits.log

# Whether process $1 is gone: no such process, or one that only waits to
# be reaped by whoever inherited it.
gone() { [ -n "$1" ] && { ! kill -0 "$1" 2>/dev/null || [[ $(ps -o stat= -p "$1" 2>/dev/null) == Z* ]]; }; }
pid_in() { cat "$scratch/$1" 2>/dev/null; }

start=$(time_ahead 3)
{
  overlap_conf "$start"
  cat <<CONF
task hang {
  runapp /bin/sh -c "echo \$\$ > $scratch/left; exec sleep 60"
  runappandwaitforclose /bin/sh -c "echo \$\$ > $scratch/program; sleep 60 & echo \$! > $scratch/child; wait"
  writetolog not reached
}
job hang {
  task hang
  starttime $start
  timelimit 2
}
task stubborn {
  runappandwaitforclose /bin/sh -c "trap '' TERM; echo \$\$ > $scratch/stubborn; sleep 60 & echo \$! > $scratch/stubborn-child; wait"
}
job stubborn {
  task stubborn
  starttime $start
  timelimit 1
}
task nap {
  sleep 60000
}
job nap {
  task nap
  starttime $start
  timelimit 2
}
CONF
} >"$scratch/limits.conf"

"$halvo" check "-c$scratch/limits.conf" --steps >"$scratch/steps" 2>&1
check "check --steps lists the settings that are not the default" bash -c "
  grep -q ' overlap skip\$' '$scratch/steps' && grep -q ' overlap queue\$' '$scratch/steps' &&
  grep -q ' overlap replace\$' '$scratch/steps' && grep -q ' timelimit 2\$' '$scratch/steps'"

"$halvo" srv "-c$scratch/limits.conf" "-l$log" "-r$runs" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill -KILL $pid 2>/dev/null")
for f in left program child stubborn stubborn-child; do
  cleanup_hooks+=("[ -s '$scratch/$f' ] && kill -KILL \$(cat '$scratch/$f') 2>/dev/null")
done

check "hang: recorded timed out" wait_for_records 'r["task"] == "hang" and r["outcome"] == "timed out"' 1 20
check "nap: the sleep is cut short, recorded timed out" wait_for_records 'r["task"] == "nap" and r["outcome"] == "timed out"' 1 5
check "hang: one log line for the limit" test "$(log_entries <"$log" | grep -cxF "  task 'hang' timed out")" = 1
check "hang: no step after the cut" bash -c "! grep -q 'not reached' '$log'"
check "hang and nap: the run lasted its limit, not its program's 60 s" /usr/bin/python3 -c '
import json, sys
from datetime import datetime
t = lambda s: datetime.strptime(s, "%Y-%m-%dT%H:%M:%S.%fZ")
for r in map(json.loads, open(sys.argv[1])):
    if r["task"] in ("hang", "nap"):
        d = (t(r["end"]) - t(r["start"])).total_seconds()
        assert 2 <= d < 30, (r["task"], d)' "$runs"
check "hang: the program waited for is gone" gone "$(pid_in program)"
check "hang: the program's child is gone" gone "$(pid_in child)"
check "hang: the program started with runapp runs on" kill -0 "$(pid_in left)"
# SIGTERM came at its limit, 1 s after its start; the grace lasts 10 s.
if [ "$(count_records 'r["task"] == "stubborn"')" = 0 ]; then
  check "stubborn: ignoring SIGTERM, it is still there within the grace" kill -0 "$(pid_in stubborn)"
fi
check "stubborn: recorded timed out once the grace is over" \
  wait_for_records 'r["task"] == "stubborn" and r["outcome"] == "timed out"' 1 20
check "stubborn: the program is gone after the grace" gone "$(pid_in stubborn)"
check "stubborn: its child too" gone "$(pid_in stubborn-child)"

kill -TERM "$pid"
check "the service stops" wait_for_end "$pid" 15
kill -KILL "$(pid_in left)" 2>/dev/null
check_overlap_jobs
check "replace: one log line per replaced run" test \
  "$(log_entries <"$log" | grep -cxF "  task 'replace' replaced")" = "$(count_records 'r["task"] == "replace" and r["outcome"] == "replaced"')"

"$halvo" history "-r$runs" --last=200 >"$scratch/history" 2>&1
check "history shows the timed out, replaced and skipped runs" bash -c "
  grep -q 'timed out' '$scratch/history' && grep -q 'replaced' '$scratch/history' && grep -q 'skipped' '$scratch/history'"
finish
