#!/usr/bin/env bash
# The Linux build as a foreground service: start, timed dispatch, SIGTERM,
# stopping by itself, the log's lines in order, verbs and exit codes.
halvo=$1
. "$(dirname "$0")/lib.sh"
export TZ=UTC

# Runs "halvo srv" in the background on config $1, log $2; sets $pid.
start_service() {
  "$halvo" srv "-c$1" "-l$2" >"$scratch/stdout" 2>"$scratch/stderr" &
  pid=$!
  cleanup_hooks+=("kill $pid 2>/dev/null")
}

# --- A configuration without jobs: the service stops by itself at once.
conf=$scratch/nojobs.conf
log=$scratch/nojobs.log
printf 'waitthreads 2\n' >"$conf"
start_service "$conf" "$log"
check "no jobs: the service ends by itself" wait_for_end "$pid" 10
check "no jobs: exit code 0" test "${status:-x}" = 0
log_entries <"$log" >"$scratch/got"
cat >"$scratch/want" <<WANT
Starting halvo... 
 Reading configuration from '$conf'... 
 Readed.
Started.
No more jobs.
Stopping halvo... 
Stopped.
WANT
check "no jobs: the log's lines exactly" diff "$scratch/want" "$scratch/got"
check "no jobs: UTF-8 without byte-order mark, each entry a line ending in LF" \
  test "$(head -c 1 "$log" | tr -d 0-9)" = "" -a "$(tail -c 1 "$log" | od -An -c | tr -d ' ')" = '\n'

# --- A periodic job: timed dispatch, then SIGTERM while waiting.
conf=$scratch/periodic.conf
log=$scratch/periodic.log
cat >"$conf" <<CONF
task tick {
  logend on
  sleep 100
}
job {
  task tick
  starttime $(time_ahead 2)
  period 1
}
CONF
start_service "$conf" "$log"
sleep 5
kill -TERM "$pid"
check "periodic: SIGTERM ends the service" wait_for_end "$pid" 10
check "periodic: exit code 0" test "${status:-x}" = 0
log_entries <"$log" >"$scratch/got"
runs=$(grep -c "^task 'tick' ended\.$" "$scratch/got")
check "periodic: the task ran at its times (2 to 4 runs, got $runs)" test "$runs" -ge 2 -a "$runs" -le 4
cat >"$scratch/want" <<WANT
Starting halvo... 
 Readed.
Started.
task 'tick' started.
task 'tick' ended.
Stopping halvo... 
Stopped.
WANT
check "periodic: start, runs and stop in order" in_order "$scratch/got" "$scratch/want"
check "periodic: nothing after Stopped." test "$(tail -n 1 "$scratch/got")" = "Stopped."

# --- A job with only a start time runs once; the service stops 19 s later.
conf=$scratch/once.conf
log=$scratch/once.log
cat >"$conf" <<CONF
task only {
  sleep 100
}
job {
  task only
  starttime $(time_ahead 3)
}
CONF
start_service "$conf" "$log"
check "once: the service stops by itself after the pause" wait_for_end "$pid" 30
log_entries <"$log" >"$scratch/got"
cat >"$scratch/want" <<WANT
Starting halvo... 
 Reading configuration from '$conf'... 
 Readed.
Started.
task 'only' started.
No more jobs.
Stopping halvo... 
Stopped.
WANT
check "once: one run, then No more jobs." diff "$scratch/want" "$scratch/got"
started=$(grep "task 'only' started" "$log" | sed -E 's/^([0-9-]+) ([0-9:]+) .*/\2/')
ended=$(grep "No more jobs" "$log" | sed -E 's/^([0-9-]+) ([0-9:]+) .*/\2/')
gap=$(( $(date -d "$ended" +%s) - $(date -d "$started" +%s) ))
check "once: No more jobs. 19 s after the dispatch (got $gap s)" test "$gap" -ge 18 -a "$gap" -le 21

# --- Verbs and exit codes.
"$halvo" >"$scratch/out" 2>"$scratch/err"; code=$?
check "no verb: exit code 1" test "$code" = 1
check "no verb: usage on standard error" grep -q "^halvo install | uninstall | start | restart | stop$" "$scratch/err"
"$halvo" bogus >/dev/null 2>&1; code=$?
check "unknown verb: exit code 1" test "$code" = 1
"$halvo" srv -x >"$scratch/out" 2>"$scratch/err"; code=$?
check "bad option after srv: exit code 1" test "$code" = 1
"$halvo" install -C >/dev/null 2>&1; code=$?
check "install -C: exit code 1" test "$code" = 1
"$halvo" STOP anything >/dev/null 2>&1; code=$?
check "STOP ignores its arguments: exit code 0" test "$code" = 0
if [ ! -d /run/systemd/system ]; then
  "$halvo" Install "-c$scratch/x.conf" >"$scratch/out" 2>"$scratch/err"; code=$?
  check "install without systemd: exit code 0" test "$code" = 0
  check "install without systemd: failure message" grep -qx "halvo not installed" "$scratch/err"
  "$halvo" remove >"$scratch/out" 2>"$scratch/err"
  check "remove without systemd: failure message" grep -qx "halvo not uninstalled" "$scratch/err"
fi

# --- No descriptors left for the service's own objects: it says why on
# standard error and exits non-zero, so that Restart=on-failure acts.
conf=$scratch/far.conf
printf 'task far {\n  writetolog far\n}\njob {\n  task far\n  starttime %s\n}\n' "$(time_ahead 3600)" >"$conf"
(ulimit -n 13 && exec timeout 10 "$halvo" srv "-c$conf" "-l$scratch/far.log") >/dev/null 2>"$scratch/far.err"
status=$?
check "no descriptors: exit code 1" test "$status" = 1
check "no descriptors: standard error says why" \
  grep -qxF "halvo: the service cannot start: cannot create its events and timer: Too many open files" "$scratch/far.err"

finish
