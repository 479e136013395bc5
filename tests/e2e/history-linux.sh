#!/usr/bin/env bash
# The run history of the Linux service and the verbs that read it: a job
# that runs three times, the on-start task, a run cut off by a stop, a job
# that finds all 32 workers busy; "halvo status" and "halvo history" on that
# file, on a damaged copy and on none; a history that cannot be written;
# another user's files where the history is kept.
halvo=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/history_lib.sh"
export TZ=UTC
runs=$scratch/runs.jsonl

start_service() {  # config $1, log $2, then more options; sets $pid
  local conf=$1 log=$2
  shift 2
  "$halvo" srv "-c$conf" "-l$log" "$@" >"$scratch/stdout" 2>"$scratch/stderr" &
  pid=$!
  cleanup_hooks+=("kill -KILL $pid 2>/dev/null")
}


# --- Run 1: the on-start task, a job every 2 s, a long run the stop cuts off.
first=$scratch/first.conf
cat >"$first" <<CONF
task boot {
  writetolog booting
}
onstarthalvo boot
task tick {
  runappandwaitforclose /bin/sh -c "exit 3"
}
task long {
  sleep 600000
}
job tick {
  task tick
  starttime $(time_ahead 4)
  period 2
}
job {
  task long
  starttime $(time_ahead 3)
}
CONF
start_service "$first" "$scratch/first.log" "-r$runs"
check "run 1: three runs of the job recorded" wait_for_records 'r["task"] == "tick"' 3 30
kill -TERM "$pid"
check "run 1: SIGTERM ends the service" wait_for_end "$pid" 15
check "run 1: the log has no line about the history" bash -c "! grep -q 'run history' '$scratch/first.log'"
check "run 1: one line per record, LF, valid JSON" /usr/bin/python3 -c '
import json, sys
data = open(sys.argv[1], "rb").read()
assert data.endswith(b"\n") and b"\r" not in data
for line in data.decode("utf-8").splitlines(): json.loads(line)' "$runs"
check "run 1: the job's runs: job 1 named tick, failed with exit 3 at its program, errorlevel 0, result 3" test \
  "$(count_records 'r["task"] == "tick" and r["job"] == 1 and r["name"] == "tick" and r["outcome"] == "failed" and r["exit"] == 3 and r["failure"]["command"] == "runappandwaitforclose" and r["errorlevel"] == 0 and r["result"] == 3 and r["schedule"].startswith("start ") and " period 2 " in r["schedule"]')" -ge 3
check "run 1: the job's due moments are 2 s apart, each run started at or after it" /usr/bin/python3 -c '
import json, sys
from datetime import datetime
t = lambda s: datetime.strptime(s, "%Y-%m-%dT%H:%M:%S.%fZ")
ticks = [r for r in map(json.loads, open(sys.argv[1])) if r["task"] == "tick"]
for a, b in zip(ticks, ticks[1:]): assert (t(b["due"]) - t(a["due"])).total_seconds() == 2, (a, b)
for r in ticks: assert t(r["due"]) <= t(r["start"]) <= t(r["end"]), r
assert all(r["due"].endswith(".000Z") for r in ticks)' "$runs"
check "run 1: the on-start task recorded as such" test \
  "$(count_records 'r["kind"] == "on start" and r["task"] == "boot" and "job" not in r and r["outcome"] == "succeeded" and r["exit"] == 0')" = 1
check "run 1: the long run is recorded terminated, as job 2" test \
  "$(count_records 'r["task"] == "long" and r["job"] == 2 and r["outcome"] == "terminated"')" = 1

"$halvo" status "-c$first" "-r$runs" >"$scratch/status" 2>&1
status_code=$?
cat "$scratch/status"
check "status: exit code 0" test "$status_code" = 0
check "status: the first line says what the service manager knows" grep -qE "^service halvoScheduler: (not installed|stopped|starting|running|stopping|not known)$" <(head -n 1 "$scratch/status")
check "status: a row per job after the on-start row, a named job by its name" bash -c "
  awk 'NR == 3 { exit !(\$1 == \"onstart\" && \$2 == \"boot\") }' '$scratch/status' &&
  awk 'NR == 4 { exit !(\$1 == \"!tick\" && \$2 == \"tick\") }' '$scratch/status' &&
  awk 'NR == 5 { exit !(\$1 == 2 && \$2 == \"long\") }' '$scratch/status'"
check "status: the job's last run failed (3), marked, 0/3, its next run listed" grep -qE '^!tick +tick +[0-9-]+ [0-9:]+ +[0-9.]+s +[0-9.]+s +failed \(3\) +0/3 +[0-9-]+ [0-9:]+ +every 2s from [0-9-]+ [0-9:]+$' "$scratch/status"
check "status: the cut-off run shows terminated and no next run" grep -qE '^2 +long .* terminated .* none +at [0-9-]+ [0-9:]+$' "$scratch/status"
check "status: says where it looked" grep -qxF "history $runs: $(wc -l <"$runs") records" "$scratch/status"
"$halvo" status "-c$first" "-r$runs" --json >"$scratch/status.json"
check "status --json: the same as JSON" /usr/bin/python3 -c '
import json, sys
s = json.load(open(sys.argv[1]))
assert s["history"]["found"] and s["history"]["skipped"] == 0
tick, long = s["jobs"]
assert tick["job"] == 1 and tick["task"] == "tick" and tick["last"]["outcome"] == "failed" and tick["last"]["exit"] == 3 and tick["last"]["result"] == 3
assert tick["next"].endswith("Z") and tick["next"] > tick["last"]["due"]
assert long["last"]["outcome"] == "terminated" and long["next"] is None
assert s["onstart"]["task"] == "boot" and s["onstart"]["last"]["outcome"] == "succeeded"' "$scratch/status.json"
"$halvo" history "-r$runs" --task=TICK --last=2 >"$scratch/history"
cat "$scratch/history"
check "history: a header and the last two runs of the task" test "$(grep -c ' tick ' "$scratch/history")" = 2 -a "$(wc -l <"$scratch/history")" = 3
"$halvo" history "--runs-file=$runs" --json >"$scratch/history.json"
check "history --json: the last records as the file has them, in the order they were due" cmp "$scratch/history.json" <(/usr/bin/python3 -c '
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines(True)
lines.sort(key=lambda line: json.loads(line)["due"])
sys.stdout.write("".join(lines[-20:]))' "$runs")

# --- Run 2: 32 runs hold every worker; the job due after them is not started.
second=$scratch/second.conf
busy_pool_conf 4 9 >"$second"
start_service "$second" "$scratch/second.log" "--runs-file=$runs"
check "run 2: the late job is recorded not started" wait_for_records 'r["task"] == "late"' 1 20
kill -TERM "$pid"
check "run 2: SIGTERM ends the service" wait_for_end "$pid" 15
check "run 2: the log says it could not execute the task" grep -qF "can't execute task 'late'" "$scratch/second.log"
check "run 2: not started, job 33, no status" test \
  "$(count_records 'r["task"] == "late" and r["job"] == 33 and r["outcome"] == "not started" and r["errorlevel"] is None and r["result"] is None and r["start"] == r["end"]')" = 1
check "run 2: the 32 cut-off runs recorded" test "$(count_records 'r["task"] == "hog" and r["outcome"] == "terminated"')" = 32
"$halvo" status "-c$second" "-r$runs" >"$scratch/status2"
check "status: the late job's last run is 'not started'" grep -qE '^!33 +late +[0-9-]+ [0-9:]+ +[0-9.]+s +not started +none' "$scratch/status2"

# --- Bad input: damaged lines are skipped and counted; no history at all.
cp "$runs" "$scratch/damaged.jsonl"
printf 'not a record\n{"kind":"job"}\n{"kind":"job","job":1,"task":"ti' >>"$scratch/damaged.jsonl"
"$halvo" status "-c$first" "-r$scratch/damaged.jsonl" >"$scratch/status3"
check "damaged: status reads the good lines and counts three skipped" \
  grep -qxF "history $scratch/damaged.jsonl: $(wc -l <"$runs") records, 3 lines skipped" "$scratch/status3"
check "damaged: the job's last run is still shown" grep -qE '^!tick +tick .* failed \(3\) +0/3 ' "$scratch/status3"
"$halvo" history "-r$scratch/damaged.jsonl" --last=0 >"$scratch/history3" 2>"$scratch/history3.err"
check "damaged: history lists every record and says what it skipped" test \
  "$(($(wc -l <"$scratch/history3") - 1))" = "$(wc -l <"$runs")"
check "damaged: the skipped lines on standard error" grep -qF "3 lines of $scratch/damaged.jsonl skipped" "$scratch/history3.err"
# A named job keeps its past when its times are edited; an unnamed one would not.
sed 's/^  period 2$/  period 5/' "$first" >"$scratch/edited.conf"
"$halvo" status "-c$scratch/edited.conf" "-r$runs" >"$scratch/status5"
check "edited times: the named job still shows its last run" grep -qE '^!tick +tick .* failed \(3\) +0/3 .* every 5s from ' "$scratch/status5"
"$halvo" status "-c$first" "-r$scratch/none.jsonl" >"$scratch/status4"
check "no history: status exit 0, last-run columns empty, says where it looked" bash -c "
  grep -qxF 'history $scratch/none.jsonl: not found' '$scratch/status4' &&
  grep -qE '^tick +tick +[0-9-]+ [0-9:]+ +every 2s from ' '$scratch/status4'"
: >"$scratch/empty.jsonl"
check "empty history: no records, nothing skipped" bash -c \
  "'$halvo' status '-c$first' '-r$scratch/empty.jsonl' | grep -qxF 'history $scratch/empty.jsonl: 0 records'"
check "bad option: usage, exit 1" bash -c "'$halvo' status --bogus 2>&1 >/dev/null | grep -q '^usage: halvo status'; test \${PIPESTATUS[0]} = 1"
check "a blank after -c or -r: the bad-option line says so" bash -c "
  '$halvo' status -c '$first' 2>&1 >/dev/null | grep -qF 'no blank between -c and the path' &&
  '$halvo' history -r '$runs' 2>&1 >/dev/null | grep -qF 'no blank between -r and the path'"

# --- Another local user's files where the history is kept (needs root to be
# two users): in a folder all may write to, their NAME (made 0666 before
# the start) is neither written nor read, and a record they forged in NAME.1
# does not make a job with catchup last run at start; in a folder of
# theirs, their link is not followed.
if [ "$(id -u)" = 0 ]; then
  as_other() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups -- "$@"; }
  chmod o+x "$scratch"  # the other user reaches the folders below
  caught=$scratch/caught.conf
  cat >"$caught" <<CONF
task boot {
  writetolog booted
}
onstarthalvo boot
task caught {
  writetolog caught up
}
job {
  task caught
  starttime $(date -d '-1 day' '+%Y-%m-%d %H:%M:%S')
  period 3600
  catchup last
}
CONF
  schedule=$("$halvo" status "-c$caught" "-r$scratch/none.jsonl" --json |
    /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["jobs"][0]["schedule"])')
  shared=$scratch/shared
  mkdir -m 1777 "$shared"
  # The job's record as the service writes it, due two hours ago: a restart
  # would owe the run due since.
  /usr/bin/python3 -c '
import json, sys
from datetime import datetime, timedelta, timezone
r = next(r for r in map(json.loads, open(sys.argv[1])) if r["task"] == "tick")
t = (datetime.now(timezone.utc) - timedelta(hours=2)).strftime("%Y-%m-%dT%H:%M:%S.000Z")
r.update(task="caught", schedule=sys.argv[2], due=t, start=t, end=t)
print(json.dumps(r, separators=(",", ":")))' "$runs" "$schedule" >"$scratch/forged"
  as_other sh -c "cat '$scratch/forged' >'$shared/runs.jsonl.1'; : >'$shared/runs.jsonl'; chmod 0666 '$shared/runs.jsonl' '$shared/runs.jsonl.1'"
  start_service "$caught" "$scratch/shared.log" "-r$shared/runs.jsonl"
  wait_for_line "$scratch/shared.log" 5 "booted"
  sleep 2
  kill -TERM "$pid"
  check "another user's files: SIGTERM ends the service" wait_for_end "$pid" 15
  check "another user's NAME.1: its forged record runs no job" bash -c "! grep -q 'caught up' '$scratch/shared.log'"
  check "another user's NAME: not written to" test ! -s "$shared/runs.jsonl"
  check "another user's NAME: the log says the history could not be written" \
    grep -qF "run history '$shared/runs.jsonl' could not be written" "$scratch/shared.log"
  "$halvo" status "-c$caught" "-r$shared/runs.jsonl" >"$scratch/status5"
  check "another user's files: status exits 3, cannot be read" bash -c \
    "'$halvo' status '-c$caught' '-r$shared/runs.jsonl' | grep -qF ': cannot be read'; test \${PIPESTATUS[0]} = 3"

  theirs=$scratch/theirs
  mkdir -m 0755 "$theirs"
  chown nobody "$theirs"
  printf 'secret\n' >"$scratch/root-only"
  as_other ln -s "$scratch/root-only" "$theirs/runs.jsonl"
  start_service "$caught" "$scratch/theirs.log" "-r$theirs/runs.jsonl"
  wait_for_line "$scratch/theirs.log" 5 "booted"
  sleep 1
  kill -TERM "$pid"
  check "a link in another user's folder: SIGTERM ends the service" wait_for_end "$pid" 15
  check "a link in another user's folder: not followed" test "$(cat "$scratch/root-only")" = secret
fi

# --- Verdicts: five jobs, one run each, and status --failed for a script.
runs=$scratch/verdicts.jsonl
verdicts=$scratch/verdicts.conf
cat >"$verdicts" <<CONF
task exits3 {
  runappandwaitforclose /bin/sh -c "exit 3"
  if result != 0
    writetolog failed with %r
  endif
}
task missing {
  runappandwaitforclose $scratch/no-such-program
}
task handled {
  runappandwaitforclose /bin/sh -c "exit 3"
  if result != 0
    exit 0
  endif
}
task seven {
  runappandwaitforclose /bin/true
  exit 7
}
task works {
  runappandwaitforclose /bin/true
}
CONF
for task in exits3 missing handled seven works; do
  printf 'job {\n  task %s\n  starttime %s\n}\n' "$task" "$(time_ahead 5)" >>"$verdicts"
done
start_service "$verdicts" "$scratch/verdicts.log" "-r$runs"
check "verdicts: five runs recorded" wait_for_records 'True' 5 20
kill -TERM "$pid"
check "verdicts: SIGTERM ends the service" wait_for_end "$pid" 15
for expected in 'exits3 failed 3 2' 'missing failed 1 8' 'handled succeeded 0 11' 'seven failed 7 0' 'works succeeded 0 0'; do
  read -r task outcome code line <<<"$expected"
  check "verdicts: $task $outcome, exit $code" test "$(count_records "r['task'] == '$task' and r['outcome'] == '$outcome' and r['exit'] == $code and r.get('failure', {}).get('line', 0) == $line")" = 1
done
"$halvo" status "-c$verdicts" "-r$runs" --failed >"$scratch/failed" 2>&1
check "status --failed: exit 1 when a job's last run failed" test $? = 1
cat "$scratch/failed"
check "status --failed: the three failed jobs, each marked" test "$(grep -cE '^!(1|2|4) ' "$scratch/failed")" = 3 -a \
  "$(grep -cE '^!?(3|5) ' "$scratch/failed")" = 0
check "status: failed (3) in the outcome column" grep -qE '^!1 +exits3 .* failed \(3\) ' "$scratch/failed"
"$halvo" history "-r$scratch/runs.jsonl" --job=TICK --last=0 >"$scratch/named-runs"
check "history --job: the named job's runs by its name" test "$(grep -cE '^[0-9-]+ [0-9:.]+ +!tick +tick ' "$scratch/named-runs")" -ge 3 -a \
  "$(grep -c ' long ' "$scratch/named-runs")" = 0
"$halvo" history "-r$runs" --failed >"$scratch/failed-runs"
check "history --failed: the three failed runs and a header" test "$(wc -l <"$scratch/failed-runs")" = 4

# --- A history that cannot be written: logged once, the tasks run on.
third=$scratch/third.conf
cat >"$third" <<CONF
task note {
  writetolog noted
}
job {
  task note
  starttime $(time_ahead 2)
  period 1
}
CONF
mkdir "$scratch/a-folder.jsonl"
start_service "$third" "$scratch/third.log" "-r$scratch/a-folder.jsonl"
for ((i = 0; i < 150; i++)); do [ "$(grep -c noted "$scratch/third.log" 2>/dev/null)" -ge 2 ] && break; sleep 0.1; done
kill -TERM "$pid"
check "unwritable: SIGTERM ends the service" wait_for_end "$pid" 15
check "unwritable: the log says so once" test \
  "$(grep -cF "run history '$scratch/a-folder.jsonl' could not be written" "$scratch/third.log")" = 1
check "unwritable: the task ran on" test "$(grep -c 'noted' "$scratch/third.log")" -ge 2
check "unreadable: status says so and exits 3" bash -c \
  "'$halvo' status '-c$third' '-r$scratch/a-folder.jsonl' | grep -qxF 'history $scratch/a-folder.jsonl: cannot be read'; test \${PIPESTATUS[0]} = 3"

finish
