#!/usr/bin/env bash
# Programs started by the Linux build as a foreground service: a task
# branches on a program's exit code, a stop ends a wait at once and leaves
# the program running, and a program outlives the service, also when the
# service's parent ignores SIGCHLD. The jobs repeat
# hourly, so that the service waits in its main loop, where a stop is seen
# at once.
halvo=$1
. "$(dirname "$0")/lib.sh"
export TZ=UTC
helper=$(dirname "$halvo")/halvo_test_helper

start_service() {  # start_service CONF LOG [ENV-OPTION...]
  env "${@:3}" "$halvo" srv "-c$1" "-l$2" >"$scratch/stdout" 2>"$scratch/stderr" &
  pid=$!
  cleanup_hooks+=("kill $pid 2>/dev/null")
}
wait_for() {  # wait_for SECONDS COMMAND...: polls until the command succeeds
  local i limit=$(($1 * 10))
  shift
  for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
ended() { ! kill -0 "$1" 2>/dev/null; }

# --- The exit code steers an if; the next command starts from result 0.
conf=$scratch/branch.conf
log=$scratch/branch.log
cat >"$conf" <<CONF
task branch {
  logend on
  runappandwaitforclose "$helper" exit 3
  if result == 3
    runapp "$helper" marker "$scratch/taken"
  else
    runapp "$helper" marker "$scratch/not-taken"
  endif
  runappandwaitforclose "$scratch/no such program" /x
}
job {
  task branch
  starttime $(time_ahead 3)
  period 3600
}
CONF
start_service "$conf" "$log"
check "branch: the task ends" wait_for 15 grep -qs "task 'branch' ended\.$" "$log"
check "branch: result == 3 takes the branch" wait_for 5 test -f "$scratch/taken"
check "branch: the else part does not run" test ! -f "$scratch/not-taken"
check "branch: a missing program is logged with its command line" \
  grep -qxF "can't execute \"$scratch/no such program\" /x. " <(log_entries <"$log")
kill -TERM "$pid"
wait_for 10 ended "$pid"

# --- Started by a parent that ignores SIGCHLD: the exit code still arrives.
conf=$scratch/sigchld.conf
log=$scratch/sigchld.log
cat >"$conf" <<CONF
task inherited {
  logend on
  runappandwaitforclose "$helper" sleep 200 exit 3
  writetolog waited: e=%e r=%r
}
job {
  task inherited
  starttime $(time_ahead 3)
  period 3600
}
CONF
start_service "$conf" "$log" --ignore-signal=CHLD
check "sigchld: the task ends" wait_for 15 grep -qs "task 'inherited' ended\.$" "$log"
check "sigchld: the wait gets the exit code" grep -qx "waited: e=0 r=3" <(log_entries <"$log")
kill -TERM "$pid"
wait_for 10 ended "$pid"

# --- A stop during runappandwaitforclose; runapp's program outlives the service.
conf=$scratch/stop.conf
log=$scratch/stop.log
cat >"$conf" <<CONF
task wait {
  runapp "$helper" sleep 2500 marker "$scratch/outlived"
  runappandwaitforclose "$helper" marker "$scratch/waiting" sleep 3000 marker "$scratch/waited"
}
job {
  task wait
  starttime $(time_ahead 3)
  period 3600
}
CONF
start_service "$conf" "$log"
check "stop: the task waits for its program" wait_for 15 test -f "$scratch/waiting"
kill -TERM "$pid"
check "stop: the service ends before the program does" wait_for 2 ended "$pid"
check "stop: the program had not ended yet" test ! -f "$scratch/waited"
check "stop: the task logs that it was cut off" grep -qx "  task 'wait' terminated" <(log_entries <"$log")
check "stop: the waited-for program runs to its end" wait_for 10 test -f "$scratch/waited"
check "stop: the runapp program outlives the service" wait_for 10 test -f "$scratch/outlived"

finish
