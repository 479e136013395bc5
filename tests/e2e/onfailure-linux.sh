#!/usr/bin/env bash
# Failure tasks in the Linux service: a job whose runs fail calls the
# file's failure task once per failed run, and its program is told the run's
# job, task, outcome, exit status, times, kept output and history; a timed
# out run calls it with its outcome; a job that succeeds never does, while
# its programs are told their job, task and due moment; a failure task that
# fails itself is recorded once and calls nothing; onfailure none turns it
# off.
halvo=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/history_lib.sh"
. "$(dirname "$0")/onfailure_lib.sh"
export TZ=UTC
runs=$scratch/runs.jsonl
log=$scratch/onfailure.log
helper=$(dirname "$halvo")/halvo_test_helper
told=$scratch/told
mkdir "$told" "$told-works"

onfailure_conf "$helper" "$told" "$(time_ahead 5)" >"$scratch/onfailure.conf"
"$halvo" check "-c$scratch/onfailure.conf" --steps >"$scratch/steps" 2>&1
check "check --steps lists each job's failure task" bash -c "
  grep -q \"^job 0 'fails' .* onfailure 'notify'\$\" '$scratch/steps' &&
  grep -q \"^job 3 'selfish' .* onfailure 'broken'\$\" '$scratch/steps' &&
  ! grep \"^job 4 'quiet'\" '$scratch/steps' | grep -q onfailure"

"$halvo" srv "-c$scratch/onfailure.conf" "-l$log" "-r$runs" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill -KILL $pid 2>/dev/null")
check "two failed runs of job fails have called the failure task" wait_for_told "$told" 2 fails 30
check "the timed out run has called it" wait_for_told "$told" 1 slow 10
kill -TERM "$pid"
check "the service stops" wait_for_end "$pid" 15
# Under the sanitizers a leaked failure run would be reported here.
check "exit code 0, nothing on standard error" test "${status:-x}" = 0 -a ! -s "$scratch/stderr"
[ -s "$scratch/stderr" ] && head -n 40 "$scratch/stderr"
check_failure_tasks "$told" "$runs"
check "the log has the failure task's own lines" grep -q "task 'notify' started\.$" "$log"

"$halvo" history "-r$runs" --job=fails >"$scratch/history" 2>&1
check "history --job shows the job's failure task runs beside its own" grep -q "onfailure(fails)  *notify" "$scratch/history"
finish
