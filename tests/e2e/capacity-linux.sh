#!/usr/bin/env bash
# More jobs due at one moment than the 24 that start together: no job is put
# off for ever. For each table, `halvo check --next` lists every job in its
# first 20 seconds, and 10 seconds of the real service start every periodic
# job at least twice, at exactly the moments and in the lists that
# `check --next` shows.
halvo=$1
. "$(dirname "$0")/lib.sh"
export TZ=UTC

# A configuration of jobs with task tJ for job J, all from the start $1 (or
# none when it is empty); then one group per argument, COUNT:PERIOD, or
# COUNT:cron for jobs due every minute.
capacity_conf() {
  local start=$1 group count kind i job=0
  shift
  for group in "$@"; do
    count=${group%%:*} kind=${group#*:}
    for ((i = 0; i < count; i++)); do
      job=$((job + 1))
      printf 'task t%d {\n  writetolog t%d\n}\njob {\n  task t%d\n' "$job" "$job" "$job"
      [ -n "$start" ] && printf '  starttime %s\n' "$start"
      if [ "$kind" = cron ]; then echo '  crontime * * * * *'; else echo "  period $kind"; fi
      echo '}'
    done
  done
}

# The lines of `halvo check --next` whose moment lies within $2 seconds of
# the first, for configuration $1 counted from local time $3.
first_seconds() {
  "$halvo" check "-c$1" --next=60 "--from=$3" | /usr/bin/python3 -c '
import sys
from datetime import datetime, timedelta
lines = [l.rstrip("\n").split("\t") for l in sys.stdin if "\t" in l]
at = lambda l: datetime.fromisoformat(l[0])
for l in lines:
    if at(l) < at(lines[0]) + timedelta(seconds=int(sys.argv[1])): print("\t".join(l))' "$2"
}

# Whether every task t1..t$2 appears in the lines of file $1.
every_task_listed() {
  /usr/bin/python3 -c '
import sys
seen = {t for line in open(sys.argv[1]) for t in line.rstrip("\n").split("\t")[1:]}
missing = [j for j in range(1, int(sys.argv[2]) + 1) if "t%d" % j not in seen]
assert not missing, "never listed: %s" % missing' "$1" "$2"
}

# The due moments of history $1, as UTC seconds of the epoch, and whether
# the service dispatched beyond the first $2 seconds.
past_window() {
  [ -f "$1" ] && /usr/bin/python3 -c '
import json, sys
from datetime import datetime
t = lambda s: datetime.strptime(s, "%Y-%m-%dT%H:%M:%S.%fZ").timestamp()
due = [t(json.loads(l)["due"]) for l in open(sys.argv[1]) if l.strip()]
sys.exit(0 if due and max(due) >= min(due) + int(sys.argv[2]) else 1)' "$1" "$2"
}

# Whether, in the first $3 seconds of history $1, every one of $4 jobs ran
# at least twice, and the runs are exactly the lists of `check --next` in
# file $2 for the same seconds: the same moments, the same jobs at each.
ran_as_listed() {
  /usr/bin/python3 -c '
import json, sys
from collections import Counter, defaultdict
from datetime import datetime, timezone
runs_path, next_path, window, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
t = lambda s: datetime.strptime(s, "%Y-%m-%dT%H:%M:%S.%fZ").replace(tzinfo=timezone.utc).timestamp()
records = [json.loads(l) for l in open(runs_path) if l.strip()]
first = min(t(r["due"]) for r in records)
ran = defaultdict(set)
for r in records:
    if t(r["due"]) < first + window:
        assert r["outcome"] not in ("not started", "skipped"), r
        ran[t(r["due"])].add(r["job"])
listed = {}
for line in open(next_path):
    fields = line.rstrip("\n").split("\t")
    moment = datetime.fromisoformat(fields[0]).timestamp()
    if moment < first + window: listed[moment] = {int(name[1:]) for name in fields[1:]}
assert ran == listed, "service %s\npreview %s" % (sorted(ran.items()), sorted(listed.items()))
times = Counter(j for js in ran.values() for j in js)
short = [j for j in range(1, jobs + 1) if times[j] < 2]
assert not short, "fewer than two runs: %s" % short' "$1" "$2" "$3" "$4"
}

# The three periodic tables run side by side, each in a service of its own.
tables=("26 24:1 2:2" "40 40:1" "25 24:2 1:4")
pids=()
from=$(date '+%Y-%m-%dT%H:%M:%S')
start=$(time_ahead 4)
for n in 0 1 2; do
  read -r -a groups <<<"${tables[$n]}"
  capacity_conf "$start" "${groups[@]:1}" >"$scratch/table$n.conf"
  "$halvo" srv "-c$scratch/table$n.conf" "-l$scratch/table$n.log" "-r$scratch/table$n.jsonl" \
    >"$scratch/stdout$n" 2>"$scratch/stderr$n" &
  pids+=($!)
  cleanup_hooks+=("kill -KILL $! 2>/dev/null")
done
for n in 0 1 2; do
  read -r -a groups <<<"${tables[$n]}"
  first_seconds "$scratch/table$n.conf" 20 "$from" >"$scratch/next$n"
  check "table ${groups[*]:1}: check --next lists every job in its first 20 seconds" \
    every_task_listed "$scratch/next$n" "${groups[0]}"
done
for n in 0 1 2; do
  for ((i = 0; i < 300; i++)); do past_window "$scratch/table$n.jsonl" 10 && break; sleep 0.1; done
  kill -TERM "${pids[$n]}"
done
for n in 0 1 2; do
  read -r -a groups <<<"${tables[$n]}"
  check "table ${groups[*]:1}: SIGTERM ends the service" wait_for_end "${pids[$n]}" 15
  check "table ${groups[*]:1}: in 10 seconds every job ran twice, as check --next lists them" \
    ran_as_listed "$scratch/table$n.jsonl" "$scratch/next$n" 10 "${groups[0]}"
done

# 30 cron jobs on the same minute: 24 on the minute, the other 6 two seconds
# later. A cron job is due once a minute, so this table is checked with
# `check --next` only: the test does not wait for a whole minute.
capacity_conf "" 30:cron >"$scratch/cron.conf"
first_seconds "$scratch/cron.conf" 20 2025-06-02T09:59:50 >"$scratch/cron.next"
check "30 cron jobs: every job in the first 20 seconds" every_task_listed "$scratch/cron.next" 30
check "30 cron jobs: 24 on the minute, 6 two seconds later" bash -c "
  test \"\$(cut -f1 '$scratch/cron.next' | tr '\n' ' ')\" = '2025-06-02T10:00:00+00:00 2025-06-02T10:00:02+00:00 ' &&
  test \"\$(head -1 '$scratch/cron.next' | tr '\t' '\n' | tail -n +2 | tr '\n' ' ')\" = \"\$(seq -f 't%g' 1 24 | tr '\n' ' ')\" &&
  test \"\$(tail -1 '$scratch/cron.next' | tr '\t' '\n' | tail -n +2 | tr '\n' ' ')\" = \"\$(seq -f 't%g' 25 30 | tr '\n' ' ')\""

finish
