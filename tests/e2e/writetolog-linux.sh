#!/usr/bin/env bash
# The log commands in a task of the running Linux service: writetolog with
# the status of the step before (a failed writetolog, a program that exited
# with 3), a date and a time in local time, and %%;
# closelogfile, writing while closed, closing twice and openlogfile again.
halvo=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/writetolog_lib.sh"
export TZ=Asia/Kolkata  # half-hour offset: the codes and the stamps must both be local

conf=$scratch/notes.conf
log=$scratch/notes.log
notes_conf 2 "\"$(dirname "$halvo")/halvo_test_helper\"" >"$conf"
"$halvo" srv "-c$conf" "-l$log" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill $pid 2>/dev/null")
for ((i = 0; i < 150; i++)); do
  grep -q "reopened" "$log" 2>/dev/null && break
  sleep 0.1
done
kill -TERM "$pid"
wait "$pid"

check_notes "$log"
finish
