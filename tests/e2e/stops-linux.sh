#!/usr/bin/env bash
# The Linux service under the faults an administrator meets: stops early in
# start-up, during a busy dispatch and during the last pause; a log pipe
# whose reader goes; configurations and logs that are pipes or FIFOs; a log
# that cannot be opened. Every stop must end the service within a few
# seconds (the workers' 5 s bound and some room), where it once waited
# 10 s per busy hand-over, 19 s for the pause, or for ever.
halvo=$1
. "$(dirname "$0")/lib.sh"
export TZ=UTC

start_service() {  # config $1, log $2; sets $pid
  "$halvo" srv "-c$1" "-l$2" >"$scratch/stdout" 2>"$scratch/stderr" &
  pid=$!
  cleanup_hooks+=("kill -KILL $pid 2>/dev/null")
}

later=$scratch/later.conf
cat >"$later" <<CONF
task later {
  sleep 100
}
job {
  task later
  starttime $(time_ahead 3600)
  period 3600
}
CONF

# --- A stop in the first milliseconds is not lost.
lost=0
exe=$(readlink -f "$halvo")
for ((run = 0; run < 20; run++)); do
  "$halvo" srv "-c$later" "-l$scratch/early.log" >/dev/null 2>&1 &
  early=$!
  # Counted from the start of halvo itself: a signal to the shell's child
  # before it has become halvo would end that shell instead.
  until [ "$(readlink "/proc/$early/exe" 2>/dev/null)" = "$exe" ]; do kill -0 "$early" 2>/dev/null || break; done
  sleep "0.00$((run % 10))"
  kill -TERM "$early"
  if ! wait_for_end "$early" 5; then
    lost=$((lost + 1))
    kill -KILL "$early" 2>/dev/null
    wait "$early" 2>/dev/null
  fi
done
check "early SIGTERM: every run ends ($lost of 20 kept running)" test "$lost" = 0

# --- A log pipe whose reader has gone: the service runs on and stops cleanly.
conf=$scratch/chatty.conf
cat >"$conf" <<CONF
task chatty {
  writetolog one
  writetolog two
}
job {
  task chatty
  starttime $(time_ahead 1)
  period 1
}
CONF
{
  "$halvo" srv "-c$conf" -l/dev/stdout 2>"$scratch/stderr"
  echo $? >"$scratch/code"
} | head -n 3 >"$scratch/head" &
pipeline=$!
sleep 5
pid=$(pgrep -f "srv -c$conf" | head -n 1)
check "gone log reader: the service still runs" test -n "$pid"
[ -n "$pid" ] && kill -TERM "$pid"
wait "$pipeline"
check "gone log reader: the service ended by its stop sequence, not SIGPIPE" \
  test "$(cat "$scratch/code")" = 0
check "gone log reader: the reader had its three lines" test "$(wc -l <"$scratch/head")" = 3

# --- 40 jobs due at once, all workers busy: SIGTERM ends the service at once.
conf=$scratch/busy.conf
log=$scratch/busy.log
{
  printf 'task long {\n  sleep 60000\n}\n'
  due=$(time_ahead 1)
  for ((j = 0; j < 40; j++)); do printf 'job {\n  task long\n  starttime %s\n}\n' "$due"; done
} >"$conf"
start_service "$conf" "$log"
sleep 5  # 24 run, then 8 more 2 s later; the other 8 wait for a hand-over
kill -TERM "$pid"
check "busy pool: SIGTERM ends the service within 15 s" wait_for_end "$pid" 15
check "busy pool: Stopped. logged" wait_for_line "$log" 1 "Stopped."

# --- SIGTERM during the pause after the last dispatch.
conf=$scratch/once.conf
log=$scratch/once.log
# Due 5 s ahead: a start-up slowed by a loaded machine must not pass the moment.
printf 'task once {\n  sleep 100\n}\njob {\n  task once\n  starttime %s\n}\n' "$(time_ahead 5)" >"$conf"
start_service "$conf" "$log"
check "pause: the task ran" wait_for_line "$log" 15 "task 'once' started."
sleep 1
kill -TERM "$pid"
check "pause: SIGTERM ends the service within 8 s, not after 19 s" wait_for_end "$pid" 8
log_entries <"$log" | tail -n 3 >"$scratch/got"
printf 'No more jobs.\nStopping halvo... \nStopped.\n' >"$scratch/want"
check "pause: No more jobs., then the stop lines" diff "$scratch/want" "$scratch/got"

# --- A configuration FIFO without a writer: SIGTERM still stops the service.
mkfifo "$scratch/conf.fifo"
log=$scratch/fifo.log
start_service "$scratch/conf.fifo" "$log"
check "configuration FIFO: the service waits for a writer" wait_for_line "$log" 5 " Reading configuration from '$scratch/conf.fifo'... "
kill -TERM "$pid"
check "configuration FIFO: SIGTERM ends the service within 8 s" wait_for_end "$pid" 8
check "configuration FIFO: Stopped. logged" wait_for_line "$log" 1 "Stopped."
check "configuration FIFO: a stop before the writer is no fault of the file" \
  bash -c "! grep -q \"can't open configuration file\" '$scratch/stderr'"

# --- A configuration FIFO whose writer comes: read to its end.
start_service "$scratch/conf.fifo" "$scratch/fifo2.log"
cat "$later" >"$scratch/conf.fifo"
check "configuration FIFO: read once its writer closed it" wait_for_line "$scratch/fifo2.log" 5 " Readed."
kill -TERM "$pid"
check "configuration FIFO: stopped" wait_for_end "$pid" 8

# --- A log FIFO without a reader, and a log in a missing folder: the service
# runs, says why on standard error, and stops on SIGTERM.
mkfifo "$scratch/log.fifo"
for log in "$scratch/log.fifo" "$scratch/missing/halvo.log"; do
  start_service "$later" "$log"
  sleep 1
  kill -TERM "$pid"
  check "log $log: SIGTERM ends the service within 8 s" wait_for_end "$pid" 8
  check "log $log: exit code 0" test "${status:-x}" = 0
  check "log $log: one line on standard error says why" \
    test "$(grep -c "^halvo: can't open log file '$log': " "$scratch/stderr")" = 1
done
check "missing folder: the reason is the system's" \
  grep -qxF "halvo: can't open log file '$scratch/missing/halvo.log': No such file or directory" "$scratch/stderr"

# --- A configuration that cannot be opened: the log says so, and so does
# standard error (the journal), where a missing log would leave no trace.
start_service "$scratch/missing.conf" "$scratch/noconf.log"
check "no configuration: the log says it and why" \
  wait_for_line "$scratch/noconf.log" 5 " Can't open configuration file: No such file or directory"
kill -TERM "$pid" 2>/dev/null
wait_for_end "$pid" 8
check "no configuration: one line on standard error names the path and the reason" \
  test "$(grep -cxF "halvo: can't open configuration file '$scratch/missing.conf': No such file or directory" \
    "$scratch/stderr")" = 1

# --- check reads a process substitution.
"$halvo" check "-c"<(printf 'waitthreads 2\n') --steps >"$scratch/out" 2>&1; code=$?
check "check -c<(...): exit code 0" test "$code" = 0
check "check -c<(...): the steps" grep -qx "waitthreads 2" "$scratch/out"

finish
