#!/usr/bin/env bash
# A whole service run checked for leaks: start, an on-start task, periodic
# runs on resident and one-shot workers, a task that closes and reopens the
# log, SIGTERM while a task sleeps, and the stop sequence. It means
# something only in the AddressSanitizer build (native-asan), whose leak
# check runs when the process ends; other builds skip it.
halvo=$1
. "$(dirname "$0")/lib.sh"
export TZ=UTC

if ! ldd "$halvo" 2>/dev/null | grep -q libasan; then
  echo "skipped: $halvo is not an AddressSanitizer build"
  finish
  exit
fi
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
unset LSAN_OPTIONS

conf=$scratch/leaks.conf
log=$scratch/leaks.log
cat >"$conf" <<CONF
waitthreads 1
task onstarthalvo {
  writetolog on start %%
}
task tick {
  logend on
  writetolog tick
  sleep 300
}
task reopen {
  closelogfile
  openlogfile
  writetolog reopened
}
job {
  task tick
  starttime $(time_ahead 1)
  period 1
}
job {
  task reopen
  starttime $(time_ahead 2)
  period 2
}
CONF
"$halvo" srv "-c$conf" "-l$log" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill -KILL $pid 2>/dev/null")
sleep 5
kill -TERM "$pid"
wait "$pid"
status=$?
check "leaks: the service ran its tasks" grep -q "task 'tick' ended\.$" "$log"
check "leaks: the stop sequence ran" test "$(tail -n 1 "$log" | sed 's/.* - //')" = "Stopped."
check "leaks: exit code 0 (the leak check fails with 23)" test "$status" = 0
check "leaks: no sanitizer report" test ! -s "$scratch/stderr"
[ -s "$scratch/stderr" ] && head -n 40 "$scratch/stderr"

finish
