#!/usr/bin/env bash
# A reload of the Linux service (SIGHUP): a job replaced in the file runs no
# more and its successor runs; a run in progress ends under the task it
# began with; a named job whose times are unchanged keeps its due moments;
# a file with an error is refused and the jobs go on; a stop during a read
# of a FIFO with no writer still ends the service.
halvo=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/history_lib.sh"
export TZ=UTC
runs=$scratch/runs.jsonl
conf=$scratch/halvo.conf
log=$scratch/halvo.log
start=$(time_ahead 2)

# "steady" runs every second throughout; "old" and "long" belong to the
# first file only.
write_conf() {  # write_conf TASK-OF-THE-SECOND-JOB
  cat >"$conf" <<CONF
task steady {
  writetolog steady
}
task old {
  writetolog old
}
task new {
  writetolog new
}
task long {
  sleep 3000
  writetolog long done
}
# A comment line that moves every job below it.
job steady {
  task steady
  starttime $start
  period 1
}
job {
  task $1
  starttime $start
  period 1
}
CONF
}
write_conf old
cat >>"$conf" <<CONF
job {
  task long
  starttime $start
}
CONF
"$halvo" srv "-c$conf" "-l$log" "-r$runs" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill -KILL $pid 2>/dev/null")
check "the long run has begun" wait_for_records 'r["task"] == "old"' 1 15
sleep 0.5

write_conf new
kill -HUP "$pid"
check "the reload is logged" wait_for_line "$log" 5 "Configuration reloaded."
check "the new job runs" wait_for_records 'r["task"] == "new"' 2 10
check "the long run ended under the task it began with" wait_for_line "$log" 5 "long done"
olds=$(count_records 'r["task"] == "old"')
sleep 2
check "the replaced job runs no more" test "$(count_records 'r["task"] == "old"')" = "$olds"
check "the long run is recorded succeeded" test "$(count_records 'r["task"] == "long" and r["outcome"] == "succeeded"')" = 1

# An error: the file is not taken and the jobs go on.
printf 'task x {\n  if reslt == 1\n  writetolog bad\n  endif\n}\njob {\n  task x\n  period 1\n}\n' >"$conf"
news=$(count_records 'r["task"] == "new"')
kill -HUP "$pid"
check "a file with an error is refused, with the reader's line" bash -c "
  $(declare -f wait_for_line log_entries); wait_for_line '$log' 5 \"Configuration not reloaded: the service keeps the one it had.\" &&
  grep -qF \"unknow value 'reslt == 1' in line 2\" '$log'"
check "the jobs it had go on" wait_for_records 'r["task"] == "new"' $((news + 2)) 10

# A FIFO with no writer: a stop still ends the service while it reads.
rm -f "$conf"
mkfifo "$conf"
kill -HUP "$pid"
sleep 0.5
kill -TERM "$pid"
check "a stop ends the service while it waits for the file's writer" wait_for_end "$pid" 10
check "the service stopped as usual" wait_for_line "$log" 2 "Stopped."

check "the named job kept its due moments: one second apart across both reloads" due_every_second steady
finish
