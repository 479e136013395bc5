#!/usr/bin/env bash
# The Linux service's log against what another local user can do: a new log
# is not readable by others; a reader's lock taken before the start does not
# keep the service from its log; a FIFO whose reader stops reading costs
# entries, never the service, which still ends on SIGTERM.
halvo=$1
. "$(dirname "$0")/lib.sh"
export TZ=UTC
umask 022

later=$scratch/later.conf
printf 'task later {\n  sleep 100\n}\njob {\n  task later\n  starttime %s\n  period 3600\n}\n' \
  "$(time_ahead 3600)" >"$later"

# --- A reader's exclusive flock, taken before the start, and the new log's mode.
log=$scratch/locked.log
: >"$log"
chmod 0644 "$log"
flock -x "$log" sleep 6 &
holder=$!
cleanup_hooks+=("kill $holder 2>/dev/null")
sleep 0.5
"$halvo" srv "-c$later" "-l$log" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill -KILL $pid 2>/dev/null")
check "a reader's flock: the service logs all the same" wait_for_line "$log" 5 "Started."
check "a reader's flock: nothing on standard error" test ! -s "$scratch/stderr"
kill -TERM "$pid"
check "a reader's flock: stopped" wait_for_end "$pid" 8
check "an existing log keeps its mode" test "$(stat -c %a "$log")" = 644

log=$scratch/new.log
"$halvo" srv "-c$later" "-l$log" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill -KILL $pid 2>/dev/null")
wait_for_line "$log" 5 "Started."
check "a new log is readable by the service's group only" test "$(stat -c %a "$log")" = 640
# A second service on the same log is another writer: kept out.
"$halvo" srv "-c$later" "-l$log" >"$scratch/stdout2" 2>"$scratch/stderr2" &
second=$!
cleanup_hooks+=("kill -KILL $second 2>/dev/null")
sleep 1
kill -TERM "$second" "$pid"
wait_for_end "$second" 8
check "a second service on the same log: kept out" \
  grep -qxF "halvo: can't open log file '$log': locked by another writer" "$scratch/stderr2"
check "the first service: stopped" wait_for_end "$pid" 8

# --- Tasks that close and reopen the log while others start programs: a
# program being started holds the old log's open file until its exec, which
# must never keep the reopen out.
conf=$scratch/reopen.conf
{
  printf 'task reopen {\n  logstart off\n  closelogfile\n  openlogfile\n}\n'
  printf 'task spawn {\n  logstart off\n'
  for ((i = 0; i < 20; i++)); do printf '  runappandwaitforclose /bin/true\n'; done
  printf '}\n'
  for ((i = 0; i < 20; i++)); do printf 'job {\n  task reopen\n  starttime %s\n  period 1\n}\n' "$(time_ahead 1)"; done
  for ((i = 0; i < 4; i++)); do printf 'job {\n  task spawn\n  starttime %s\n  period 1\n}\n' "$(time_ahead 1)"; done
} >"$conf"
log=$scratch/reopen.log
"$halvo" srv "-c$conf" "-l$log" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill -KILL $pid 2>/dev/null")
sleep 6
kill -TERM "$pid"
check "reopening while programs start: stopped" wait_for_end "$pid" 15
check "reopening while programs start: the log was never kept out" bash -c "! grep -q 'locked by another writer' '$scratch/stderr'"
check "reopening while programs start: the stop lines are in the log" test "$(tail -n 1 "$log" | sed 's/.* - //')" = "Stopped."
check "reopening while programs start: the log was reopened" grep -q "Log file opened" "$log"

# --- A FIFO whose reader stops reading. The on-start task writes far more
# than a pipe holds; the reader (this shell, which holds the FIFO open)
# reads nothing until the service has ended.
fifo=$scratch/log.fifo
mkfifo "$fifo"
exec 3<>"$fifo"
conf=$scratch/chatty.conf
{
  printf 'onstarthalvo {\n'
  for ((i = 0; i < 400; i++)); do printf '  writetolog %s %d\n' "$(printf 'x%.0s' {1..200})" "$i"; done
  printf '}\n'
  cat "$later"
} >"$conf"
"$halvo" srv "-c$conf" "-l$fifo" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill -KILL $pid 2>/dev/null")
sleep 3
check "a FIFO that is not read: the service still runs" kill -0 "$pid"
status=
kill -TERM "$pid"
check "a FIFO that is not read: SIGTERM ends the service within 8 s" wait_for_end "$pid" 8
check "a FIFO that is not read: exit code 0" test "${status:-x}" = 0
check "a FIFO that is not read: standard error says once that entries were dropped" \
  test "$(grep -cxF "halvo: log file '$fifo': entries were dropped: its reader does not keep up" "$scratch/stderr")" = 1
timeout 2 cat <&3 >"$scratch/fifo.out"
exec 3<&-
check "a FIFO that is not read: it holds whole entries only" \
  bash -c "[ -s '$scratch/fifo.out' ] && ! grep -qvE '^[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9:]{8} - ' '$scratch/fifo.out'"

finish
