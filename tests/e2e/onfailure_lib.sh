# Sourced by the failure task scripts after lib.sh and history_lib.sh: a
# configuration whose programs are the test helper, and the checks on the
# records of $runs and on what the helper was told.

# The configuration: helper $1 writes what it is told into folder $2 (a
# failure task's program) or $2-works (a succeeding job's program); every
# job starts at local time $3.
onfailure_conf() {
  cat <<CONF
onfailure notify
task notify {
  runappandwaitforclose $1 told $2
}
task fails {
  runappandwaitforclose $1 out oops exit 3
}
job fails {
  task fails
  starttime $3
  period 3
}
task works {
  runappandwaitforclose $1 told $2-works
}
job works {
  task works
  starttime $3
  period 3
}
task slow {
  sleep 600000
}
job slow {
  task slow
  starttime $3
  timelimit 1
}
task broken {
  runappandwaitforclose $1 exit 1
}
job selfish {
  task broken
  starttime $3
  onfailure broken
}
job quiet {
  task fails
  starttime $3
  onfailure none
}
CONF
}

# Whether folder $1 holds $2 told files or more whose HALVO_JOB is $3.
told_count_reaches() {
  /usr/bin/python3 -c '
import glob, os, sys
n = sum(1 for p in glob.glob(os.path.join(sys.argv[1], "told-*.txt"))
        if "HALVO_JOB=" + sys.argv[3] + "\n" in open(p).read())
sys.exit(0 if n >= int(sys.argv[2]) else 1)' "$1" "$2" "$3"
}
wait_for_told() {  # FOLDER COUNT JOB SECONDS
  local i
  for ((i = 0; i < $4 * 5; i++)); do
    told_count_reaches "$1" "$2" "$3" && return 0
    sleep 0.2
  done
  return 1
}

# The checks once the service has stopped: told folder $1, and the history
# path $2 as the service names it (the programs' view of it).
check_failure_tasks() {
  check "a failed run calls the failure task once, which is told its job, task, outcome, exit, times, output and history" /usr/bin/python3 -c '
import glob, json, os, sys
runs, told_dir, history = sys.argv[1], sys.argv[2], sys.argv[3]
records = [json.loads(l) for l in open(runs, encoding="utf-8")]
told = [dict(l.split("=", 1) for l in open(p).read().splitlines()) for p in glob.glob(os.path.join(told_dir, "told-*.txt"))]
failed = [r for r in records if r["kind"] == "job" and r.get("name") == "fails"]
assert failed and all(r["outcome"] == "failed" for r in failed), failed
calls = [t for t in told if t["HALVO_JOB"] == "fails"]
keys = [(t["HALVO_DUE"], t["HALVO_END"]) for t in calls]
assert len(keys) == len(set(keys)), "called twice for one run"
by_key = {(r["due"], r["end"]): r for r in failed}
for t in calls:
    r = by_key[(t["HALVO_DUE"], t["HALVO_END"])]
    assert t["HALVO_TASK"] == "fails" and t["HALVO_OUTCOME"] == "failed" and t["HALVO_EXIT"] == "3", t
    assert t["HALVO_HISTORY"] == history, (t, history)
    assert t["HALVO_OUTPUT"].startswith(history + ".d") and t["HALVO_OUTPUT"].endswith(r["output"]), (t, r)
# The stop may come between the last failure and its task.
assert len(calls) >= len(failed) - 1 and len(calls) >= 2, (len(calls), len(failed))' "$runs" "$1" "$2"
  check "a timed out run calls it with HALVO_OUTCOME=timed out and no exit status" /usr/bin/python3 -c '
import glob, os, sys
told = [dict(l.split("=", 1) for l in open(p).read().splitlines()) for p in glob.glob(os.path.join(sys.argv[1], "told-*.txt"))]
slow = [t for t in told if t["HALVO_JOB"] == "slow"]
assert len(slow) == 1, slow
assert slow[0]["HALVO_OUTCOME"] == "timed out" and slow[0]["HALVO_EXIT"] == "" and slow[0]["HALVO_TASK"] == "slow", slow' "$1"
  check "a succeeding job never calls it; its programs are told their job, task and due moment only" /usr/bin/python3 -c '
import glob, json, os, sys
runs, told_dir = sys.argv[1], sys.argv[2]
told = [dict(l.split("=", 1) for l in open(p).read().splitlines()) for p in glob.glob(os.path.join(told_dir, "told-*.txt"))]
assert not [t for t in told if t["HALVO_JOB"] in ("works", "quiet", "selfish")], told
works = [dict(l.split("=", 1) for l in open(p).read().splitlines()) for p in glob.glob(told_dir + "-works/told-*.txt")]
dues = {r["due"] for r in map(json.loads, open(runs, encoding="utf-8")) if r.get("name") == "works"}
assert works and all(set(t) == {"HALVO_JOB", "HALVO_TASK", "HALVO_DUE", "HALVO_HISTORY"} for t in works), works
assert all(t["HALVO_JOB"] == "works" and t["HALVO_TASK"] == "works" and t["HALVO_DUE"] in dues for t in works), works' "$runs" "$1"
  check "each failure task run is recorded as on failure; one that fails itself calls nothing; onfailure none calls nothing" /usr/bin/python3 -c '
import json, sys
records = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
broken = [(r["kind"], r["outcome"]) for r in records if r["task"] == "broken"]
assert broken == [("job", "failed"), ("on failure", "failed")], broken
assert [r for r in records if r["kind"] == "job" and r.get("name") == "quiet" and r["outcome"] == "failed"]
assert not [r for r in records if r["kind"] == "on failure" and r.get("name") == "quiet"]
notify = [r for r in records if r["kind"] == "on failure" and r["task"] == "notify"]
assert notify and all(r["outcome"] in ("succeeded", "not started", "terminated") and r["name"] in ("fails", "slow") for r in notify), notify' "$runs"
}
