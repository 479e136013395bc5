#!/usr/bin/env bash
# The run history of the Windows build under Wine's service manager: a
# service installed without -r keeps one beside its log; a job that runs
# three times, the on-start task, a run cut off by a stop and a job that
# finds all 32 workers busy leave their records; "halvo status" and
# "halvo history" read them under Wine.
halvo_exe=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/history_lib.sh"
export TZ=UTC
. "$(dirname "$0")/wine_session.sh"

install_halvo_into_prefix helper
runs=$dir/halvo.runs.jsonl

write_conf() { { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$1"; }
service_state() { wine sc query halvoScheduler 2>/dev/null | tr -d '\r' | awk '/STATE/ { print $4 }'; }
wait_stopped() {
  local i
  for ((i = 0; i < 150; i++)); do [ "$(service_state)" = STOPPED ] && return 0; sleep 0.1; done
  return 1
}


# --- Run 1: the on-start task, a job every 2 s, a long run the stop cuts off.
# The times leave room for installing and starting under Wine on a busy machine.
write_conf "$dir/first.conf" <<CONF
task boot {
  writetolog booting
}
onstarthalvo boot
task tick {
  runappandwaitforclose C:\\tovrin\\helper.exe exit 3
}
task long {
  sleep 600000
}
job {
  task tick
  starttime $(time_ahead 13)
  period 2
}
job {
  task long
  starttime $(time_ahead 12)
}
CONF
halvo install '-cC:\tovrin\first.conf' '-lC:\tovrin\halvo.log' >/dev/null 2>&1
image=$(wine reg query 'HKLM\System\CurrentControlSet\Services\halvoScheduler' /v ImagePath 2>/dev/null |
  tr -d '\r' | sed -n 's/.*REG_EXPAND_SZ[[:space:]]*//p; s/.*REG_SZ[[:space:]]*//p')
check "install: the history beside the log in the registered command line" \
  test "$image" = '"C:\tovrin\halvo.exe" srv -c"C:\tovrin\first.conf" -l"C:\tovrin\halvo.log" -r"C:\tovrin\halvo.runs.jsonl"'
halvo start >/dev/null 2>&1
check "run 1: three runs of the job recorded" wait_for_records 'r["task"] == "tick"' 3 40
halvo stop >/dev/null 2>&1
check "run 1: the service stops" wait_stopped
halvo uninstall >/dev/null 2>&1
check "run 1: one line per record, UTF-8 and LF, valid JSON" /usr/bin/python3 -c '
import json, sys
data = open(sys.argv[1], "rb").read()
assert data.endswith(b"\n") and b"\r" not in data
for line in data.decode("utf-8").splitlines(): json.loads(line)' "$runs"
check "run 1: the job's runs: job 1, failed with exit 3 at its program, errorlevel 0, result 3" test \
  "$(count_records 'r["task"] == "tick" and r["job"] == 1 and r["outcome"] == "failed" and r["exit"] == 3 and r["failure"]["command"] == "runappandwaitforclose" and r["errorlevel"] == 0 and r["result"] == 3')" -ge 3
check "run 1: the job's due moments are 2 s apart, each run started at or after it" /usr/bin/python3 -c '
import json, sys
from datetime import datetime
t = lambda s: datetime.strptime(s, "%Y-%m-%dT%H:%M:%S.%fZ")
ticks = [r for r in map(json.loads, open(sys.argv[1])) if r["task"] == "tick"]
for a, b in zip(ticks, ticks[1:]): assert (t(b["due"]) - t(a["due"])).total_seconds() == 2, (a, b)
for r in ticks: assert t(r["due"]) <= t(r["start"]) <= t(r["end"]), r' "$runs"
check "run 1: the on-start task recorded as such" test \
  "$(count_records 'r["kind"] == "on start" and r["task"] == "boot" and r["outcome"] == "succeeded" and r["exit"] == 0')" = 1
# Windows terminates the worker still sleeping after 5 s: the stop records its run.
check "run 1: the long run is recorded terminated, as job 2, with no status" test \
  "$(count_records 'r["task"] == "long" and r["job"] == 2 and r["outcome"] == "terminated" and r["errorlevel"] is None')" = 1

# "halvo status" without -r looks where the installed service wrote.
halvo status '-cC:\tovrin\first.conf' 2>&1 | tr -d '\r' >"$scratch/status"
cat "$scratch/status"
check "status: the on-start row, then a row per job" bash -c "
  awk 'NR == 3 { exit !(\$1 == \"onstart\" && \$2 == \"boot\") }' '$scratch/status' &&
  awk 'NR == 4 { exit !(\$1 == \"!1\" && \$2 == \"tick\") }' '$scratch/status' &&
  awk 'NR == 5 { exit !(\$1 == 2 && \$2 == \"long\") }' '$scratch/status'"
check "status: the job's last run failed (3), marked, 0/3, its next run listed" grep -qE '^!1 +tick +[0-9-]+ [0-9:]+ +[0-9.]+s +[0-9.]+s +failed \(3\) +0/3 +[0-9-]+ [0-9:]+ +every 2s from [0-9-]+ [0-9:]+$' "$scratch/status"
check "status: the cut-off run shows terminated and no next run" grep -qE '^2 +long .* terminated .* none +at [0-9-]+ [0-9:]+$' "$scratch/status"
check "status: says where it looked" grep -qxF "history C:\\tovrin\\halvo.runs.jsonl: $(wc -l <"$runs") records" "$scratch/status"
halvo history '-rC:\tovrin\halvo.runs.jsonl' --task=tick --json 2>/dev/null | tr -d '\r' >"$scratch/history.json"
check "history --json: the job's records as the file has them" cmp "$scratch/history.json" <(grep '"task":"tick"' "$runs")

# --- Run 2: 32 runs hold every worker; the job due after them is not started.
busy_pool_conf 12 18 | write_conf "$dir/second.conf"
halvo install '-cC:\tovrin\second.conf' '-lC:\tovrin\halvo.log' >/dev/null 2>&1
halvo start >/dev/null 2>&1
check "run 2: the late job is recorded not started" wait_for_records 'r["task"] == "late"' 1 40
halvo stop >/dev/null 2>&1
check "run 2: the service stops" wait_stopped
halvo uninstall >/dev/null 2>&1
check "run 2: not started, job 33, no status" test \
  "$(count_records 'r["task"] == "late" and r["job"] == 33 and r["outcome"] == "not started" and r["errorlevel"] is None and r["start"] == r["end"]')" = 1
check "run 2: the 32 cut-off runs recorded" test "$(count_records 'r["task"] == "hog" and r["outcome"] == "terminated"')" = 32
check "run 2: the log says it could not execute the task" bash -c \
  "tail -c +3 '$dir/halvo.log' | iconv -f UTF-16LE -t UTF-8 | grep -qF \"can't execute task 'late'\""
halvo status '-cC:\tovrin\second.conf' 2>&1 | tr -d '\r' >"$scratch/status2"
check "status: the late job's last run is 'not started'" grep -qE '^!33 +late +[0-9-]+ [0-9:]+ +[0-9.]+s +not started +none' "$scratch/status2"

# --- Bad input: damaged lines are skipped and counted.
printf 'not a record\n{"kind":"job","job":1,"task":"ti' >>"$runs"
halvo status '-cC:\tovrin\first.conf' 2>&1 | tr -d '\r' >"$scratch/status3"
check "damaged: status reads the good lines and counts two skipped" \
  grep -qE '^history C:\\tovrin\\halvo\.runs\.jsonl: [0-9]+ records, 2 lines skipped$' "$scratch/status3"
check "damaged: the job's last run is still shown" grep -qE '^!1 +tick .* failed \(3\) +0/3 ' "$scratch/status3"
# --- Verdicts: five jobs, one run each, and status --failed for a script.
: >"$runs"
{
  cat <<CONF
task exits3 {
  runappandwaitforclose C:\\tovrin\\helper.exe exit 3
  if result != 0
    writetolog failed with %r
  endif
}
task missing {
  runappandwaitforclose C:\\tovrin\\no-such-program.exe
}
task handled {
  runappandwaitforclose C:\\tovrin\\helper.exe exit 3
  if result != 0
    exit 0
  endif
}
task seven {
  runappandwaitforclose C:\\tovrin\\helper.exe exit 0
  exit 7
}
task works {
  runappandwaitforclose C:\\tovrin\\helper.exe exit 0
}
CONF
  for task in exits3 missing handled seven works; do
    printf 'job {\n  task %s\n  starttime %s\n}\n' "$task" "$(time_ahead 12)"
  done
} | write_conf "$dir/verdicts.conf"
halvo install '-cC:\tovrin\verdicts.conf' '-lC:\tovrin\halvo.log' >/dev/null 2>&1
halvo start >/dev/null 2>&1
check "verdicts: five runs recorded" wait_for_records 'True' 5 40
halvo stop >/dev/null 2>&1
check "verdicts: the service stops" wait_stopped
halvo uninstall >/dev/null 2>&1
for expected in 'exits3 failed 3 2' 'missing failed 1 8' 'handled succeeded 0 11' 'seven failed 7 0' 'works succeeded 0 0'; do
  read -r task outcome code line <<<"$expected"
  check "verdicts: $task $outcome, exit $code" test "$(count_records "r['task'] == '$task' and r['outcome'] == '$outcome' and r['exit'] == $code and r.get('failure', {}).get('line', 0) == $line")" = 1
done
halvo status '-cC:\tovrin\verdicts.conf' --failed 2>&1 | tr -d '\r' >"$scratch/failed"
check "status --failed: exit 1 when a job's last run failed" test "${PIPESTATUS[0]}" = 1
cat "$scratch/failed"
check "status --failed: the three failed jobs, each marked" test "$(grep -cE '^!(1|2|4) ' "$scratch/failed")" = 3 -a \
  "$(grep -cE '^!?(3|5) ' "$scratch/failed")" = 0
finish
