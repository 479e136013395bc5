# Sourced by the run-history end-to-end scripts: reading the records of the
# history file $runs.

count_records() {  # count_records FILTER: records of $runs that the Python expression FILTER(r) accepts
  /usr/bin/python3 -c '
import json, sys
n = 0
for line in open(sys.argv[1], encoding="utf-8"):
    r = json.loads(line)
    if eval(sys.argv[2]): n += 1
print(n)' "$runs" "$1"
}

wait_for_records() {  # FILTER COUNT SECONDS: waits until COUNT records match
  local i
  for ((i = 0; i < $3 * 5; i++)); do
    [ -f "$runs" ] && [ "$(count_records "$1")" -ge "$2" ] && return 0
    sleep 0.2
  done
  return 1
}

due_every_second() {  # due_every_second TASK: the runs of TASK in $runs were due one second apart, four at least
  /usr/bin/python3 -c '
import json, sys
from datetime import datetime
t = lambda s: datetime.strptime(s, "%Y-%m-%dT%H:%M:%S.%fZ")
due = sorted(t(r["due"]) for r in map(json.loads, open(sys.argv[1], encoding="utf-8")) if r["task"] == sys.argv[2])
assert len(due) >= 4, due
gaps = [(b - a).total_seconds() for a, b in zip(due, due[1:])]
assert all(g == 1 for g in gaps), gaps' "$runs" "$1"
}

# A configuration of 32 runs of "hog", due $1 seconds ahead, that hold every
# worker, and a job of "late", due $2 seconds ahead, that then finds none.
busy_pool_conf() {
  local i hog_start
  echo 'task hog {'
  echo '  sleep 600000'
  echo '}'
  echo 'task late {'
  echo '  writetolog too late'
  echo '}'
  hog_start=$(time_ahead "$1")
  for ((i = 0; i < 32; i++)); do printf 'job {\n  task hog\n  starttime %s\n}\n' "$hog_start"; done
  printf 'job {\n  task late\n  starttime %s\n}\n' "$(time_ahead "$2")"
}
