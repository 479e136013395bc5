#!/usr/bin/env bash
# The log commands in a task of the Windows service under Wine's service
# manager: writetolog with the status of the step before (a failed
# writetolog, a program that exited with 3), a date and a time through the
# platform's formatter, and %%; closelogfile, writing while closed, closing
# twice and openlogfile again, with one byte-order mark.
halvo_exe=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/writetolog_lib.sh"
export TZ=Asia/Kolkata  # half-hour offset: the codes and the stamps must both be local
. "$(dirname "$0")/wine_session.sh"

install_halvo_into_prefix helper
read_log() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r'; }

notes_conf 6 '"C:\tovrin\helper.exe"' | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$dir/notes.conf"
halvo install '-cC:\tovrin\notes.conf' '-lC:\tovrin\notes.log' >/dev/null 2>&1
halvo start >/dev/null 2>&1
for ((i = 0; i < 300; i++)); do
  [ -f "$dir/notes.log" ] && read_log "$dir/notes.log" | grep -q "reopened" && break
  sleep 0.1
done
stop_and_remove_service "$dir/notes.log"

read_log "$dir/notes.log" >"$scratch/notes.log"
check_notes "$scratch/notes.log"
check "one byte-order mark: reopening appends" test "$(od -An -tx2 -v -w2 "$dir/notes.log" | grep -c feff)" = 1
finish
