# Sourced by the time limit and overlap scripts after lib.sh and
# history_lib.sh: three jobs due every second whose task lasts 2.5 s, one
# per overlap policy other than parallel, and the checks on the records of
# $runs that they leave.

# The three jobs, their first runs at local time $1.
overlap_conf() {
  local policy
  for policy in skip queue replace; do
    cat <<CONF
task $policy {
  logstart off
  sleep 2500
}
job {
  task $policy
  starttime $1
  period 1
  overlap $policy
}
CONF
  done
}

# Checks on the runs of task $1 (a policy): no two runs of the job ever ran
# at once, and every due moment from the first to the last is recorded once
# (a run lost beyond the rule would leave a gap), each with one of the
# outcomes $2 (Python list); at least one record has outcome $3.
check_overlap() {
  check "$1: no two runs at once, every due second recorded once, outcomes in $2, some $3" /usr/bin/python3 -c '
import json, sys
from datetime import datetime
t = lambda s: datetime.strptime(s, "%Y-%m-%dT%H:%M:%S.%fZ")
task, allowed, some = sys.argv[2], eval(sys.argv[3]), sys.argv[4]
records = [r for r in map(json.loads, open(sys.argv[1])) if r["task"] == task]
assert len(records) >= 4, records
ran = sorted((t(r["start"]), t(r["end"])) for r in records if r["outcome"] not in ("skipped", "not started"))
for (s1, e1), (s2, e2) in zip(ran, ran[1:]): assert e1 <= s2, ("overlap", s1, e1, s2, e2)
dues = sorted(t(r["due"]) for r in records)
assert len(set(dues)) == len(dues), "a due moment recorded twice"
for a, b in zip(dues, dues[1:]): assert (b - a).total_seconds() == 1, ("gap", a, b)
outcomes = {r["outcome"] for r in records}
assert outcomes <= set(allowed), outcomes
assert some in outcomes, outcomes' "$runs" "$1" "$2" "$3"
}

# The checks of the three jobs of overlap_conf once the service stopped.
# A run may succeed under replace too: on Windows the stop does not cut a
# sleep short, and the last run sleeps to its end.
check_overlap_jobs() {
  check_overlap skip '["succeeded", "skipped", "terminated"]' skipped
  check_overlap queue '["succeeded", "skipped", "terminated", "not started"]' skipped
  check_overlap replace '["replaced", "succeeded", "skipped", "terminated", "not started"]' replaced
  check "queue: a run that waited starts once the one before it ended" /usr/bin/python3 -c '
import json, sys
from datetime import datetime
t = lambda s: datetime.strptime(s, "%Y-%m-%dT%H:%M:%S.%fZ")
records = [r for r in map(json.loads, open(sys.argv[1])) if r["task"] == "queue" and r["outcome"] == "succeeded"]
assert len(records) >= 2, records
assert any(t(r["start"]) > t(r["due"]) for r in records[1:]), records' "$runs"
}
