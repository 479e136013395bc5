#!/usr/bin/env bash
# The Windows build under Wine's service control manager: install with -c
# and -l, the registered command line, start, timed dispatch, stop,
# uninstall, installing twice, removing what is not installed, verbs and
# exit codes. One fresh Wine prefix for the whole run.
halvo_exe=$1
. "$(dirname "$0")/lib.sh"
export TZ=UTC
. "$(dirname "$0")/wine_session.sh"

install_halvo_into_prefix
mkdir -p "$dir/my files"

# A configuration file in the Windows build's first encoding: UTF-16LE with a
# mark.
write_conf() { { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$1"; }

# The log's entries as UTF-8 lines without their timestamps.
read_log() {
  tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' | log_entries
}

# Waits up to $2 seconds until the log $1 has the entry $3.
wait_for_entry() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [ -f "$1" ] && read_log "$1" | grep -qxF "$3" && return 0
    sleep 0.1
  done
  return 1
}

service_state() { wine sc query halvoScheduler 2>/dev/null | tr -d '\r' | awk '/STATE/ { print $4 }'; }

# --- Usage and exit codes.
halvo >/dev/null 2>"$scratch/err"; code=$?
check "no verb: exit code 1" test "$code" = 1
check "no verb: usage text" grep -q "halvo install | uninstall | start | restart | stop" "$scratch/err"
halvo Bogus >/dev/null 2>&1; code=$?
check "unknown verb: exit code 1" test "$code" = 1
halvo install -C >/dev/null 2>&1; code=$?
check "install -C: exit code 1" test "$code" = 1
halvo uninstall >/dev/null 2>"$scratch/err"; code=$?
check "uninstall when not installed: exit code 0" test "$code" = 0
check "uninstall when not installed: failure message" grep -qx "halvo not uninstalled" <(tr -d '\r' <"$scratch/err")

# --- Install with both paths, registered command line.
write_conf "$dir/my files/t.conf" <<CONF
task tick {
  logend on
  sleep 100
}
job {
  task tick
  starttime $(time_ahead 6)
  period 2
}
CONF
halvo INSTALL '-lC:\tovrin\h.log' '-cC:\tovrin\my files\t.conf' >/dev/null 2>"$scratch/err"; code=$?
check "install: exit code 0" test "$code" = 0
check "install: success message" grep -qx "halvo installed" <(tr -d '\r' <"$scratch/err")
image=$(wine reg query 'HKLM\System\CurrentControlSet\Services\halvoScheduler' /v ImagePath 2>/dev/null |
  tr -d '\r' | sed -n 's/.*REG_EXPAND_SZ[[:space:]]*//p; s/.*REG_SZ[[:space:]]*//p')
check "install: registered command line, configuration before log, the run history beside the log" \
  test "$image" = '"C:\tovrin\halvo.exe" srv -c"C:\tovrin\my files\t.conf" -l"C:\tovrin\h.log" -r"C:\tovrin\h.runs.jsonl"'
halvo install >/dev/null 2>"$scratch/err"
check "install twice: failure message" grep -qx "halvo not installed" <(tr -d '\r' <"$scratch/err")

# --- Start, timed dispatch, stop.
halvo start >/dev/null 2>&1; code=$?
check "start: exit code 0" test "$code" = 0
check "start: the service writes Started." wait_for_entry "$dir/h.log" 15 "Started."
check "dispatch: the task runs at its start time" wait_for_entry "$dir/h.log" 20 "task 'tick' ended."
sleep 3
halvo stop >/dev/null 2>&1
check "stop: the service writes Stopped." wait_for_entry "$dir/h.log" 15 "Stopped."
read_log "$dir/h.log" >"$scratch/got"
cat >"$scratch/want" <<WANT
Starting halvo... 
 Reading configuration from 'C:\\tovrin\\my files\\t.conf'... 
 Readed.
Started.
task 'tick' started.
task 'tick' ended.
task 'tick' started.
task 'tick' ended.
Stopping halvo... 
Stopped.
WANT
check "log: lines in order" in_order "$scratch/got" "$scratch/want"
check "log: UTF-16LE with byte-order mark" test "$(head -c 2 "$dir/h.log" | od -An -tx1 | tr -d ' ')" = fffe
for ((i = 0; i < 50; i++)); do [ "$(service_state)" = STOPPED ] && break; sleep 0.1; done
check "stop: the manager reports stopped" test "$(service_state)" = STOPPED

# --- Uninstall.
halvo remove >/dev/null 2>"$scratch/err"; code=$?
check "remove: exit code 0" test "$code" = 0
check "remove: success message" grep -qx "halvo uninstalled" <(tr -d '\r' <"$scratch/err")
check "remove: the service is gone" test -z "$(service_state)"

# --- A stop during the pause after the last dispatch ends the pause.
write_conf "$dir/once.conf" <<CONF
task once {
  sleep 100
}
job {
  task once
  starttime $(time_ahead 4)
}
CONF
halvo install '-cC:\tovrin\once.conf' '-lC:\tovrin\once.log' >/dev/null 2>&1
halvo start >/dev/null 2>&1
check "pause: the task runs" wait_for_entry "$dir/once.log" 20 "task 'once' started."
sleep 1
halvo stop >/dev/null 2>&1
# Waiting out the pause would take 19 s.
check "pause: a stop ends it within 8 s" wait_for_entry "$dir/once.log" 8 "Stopped."
read_log "$dir/once.log" | tail -n 3 >"$scratch/got"
printf 'No more jobs.\nStopping halvo... \nStopped.\n' >"$scratch/want"
check "pause: No more jobs., then the stop lines" diff "$scratch/want" "$scratch/got"
for ((i = 0; i < 50; i++)); do [ "$(service_state)" = STOPPED ] && break; sleep 0.1; done
halvo remove >/dev/null 2>&1

# --- A configuration saved as UTF-8 (Notepad's default), with and without
# its mark; an install with relative paths, from the folder they name from.
utf8_conf() {
  cat <<CONF
task t$(printf '\xc3\xa2')che {
  logend on
  writetolog caf$(printf '\xc3\xa9')
}
job {
  task t$(printf '\xc3\xa2')che
  starttime $(time_ahead 6)
  period 60
}
CONF
}
(cd "$dir/my files" && halvo install -cu8.conf '-l..\u8.log' >/dev/null 2>"$scratch/err"); code=$?
check "relative install: exit code 0" test "$code" = 0
image=$(wine reg query 'HKLM\System\CurrentControlSet\Services\halvoScheduler' /v ImagePath 2>/dev/null |
  tr -d '\r' | sed -n 's/.*REG_EXPAND_SZ[[:space:]]*//p; s/.*REG_SZ[[:space:]]*//p')
check "relative install: the absolute paths are registered" \
  test "$image" = '"C:\tovrin\halvo.exe" srv -c"C:\tovrin\my files\u8.conf" -l"C:\tovrin\u8.log" -r"C:\tovrin\u8.runs.jsonl"'
description=$(wine reg query 'HKLM\System\CurrentControlSet\Services\halvoScheduler' /v Description 2>/dev/null |
  tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')
check "install: the service's description" test "$description" = "Runs the tasks of halvo.conf at their times"
source_file=$(wine reg query 'HKLM\System\CurrentControlSet\Services\EventLog\Application\halvoScheduler' \
  /v EventMessageFile 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_EXPAND_SZ[[:space:]]*//p')
check "install: the event log source is halvo.exe" test "$source_file" = 'C:\tovrin\halvo.exe'
# Written right before the start: its start time is a few seconds ahead.
utf8_conf >"$dir/my files/u8.conf"
halvo start >/dev/null 2>&1
check "UTF-8 without a mark: the task runs" wait_for_entry "$dir/u8.log" 20 "task 't$(printf '\xc3\xa2')che' ended."
check "UTF-8 without a mark: its text is read as UTF-8" wait_for_entry "$dir/u8.log" 5 "caf$(printf '\xc3\xa9')"
# "halvo status" without -c: the installed service's paths and its state.
halvo status 2>&1 | tr -d '\r' >"$scratch/status"
cat "$scratch/status"
check "status: the first line says the service runs" test "$(head -n 1 "$scratch/status")" = "service halvoScheduler: running"
check "status: the installed configuration's job" grep -qE "^1 +t$(printf '\xc3\xa2')che " "$scratch/status"
check "status: the installed service's history" grep -qE '^history C:\\tovrin\\u8\.runs\.jsonl: ' "$scratch/status"
check "status: says where it looked" grep -qxF "paths of the installed service, from the service control manager" "$scratch/status"
halvo stop >/dev/null 2>&1
check "UTF-8: stopped" wait_for_entry "$dir/u8.log" 15 "Stopped."
for ((i = 0; i < 50; i++)); do [ "$(service_state)" = STOPPED ] && break; sleep 0.1; done
check "status: stopped after a stop" \
  test "$(halvo status 2>/dev/null | tr -d '\r' | head -n 1)" = "service halvoScheduler: stopped"
{ printf '\xef\xbb\xbf'; utf8_conf; } >"$dir/my files/u8.conf"
rm -f "$dir/u8.log"
halvo start >/dev/null 2>&1
check "UTF-8 with its mark: the task runs" wait_for_entry "$dir/u8.log" 20 "task 't$(printf '\xc3\xa2')che' ended."
stop_and_remove_service "$dir/u8.log"
for ((i = 0; i < 50; i++)); do [ -z "$(service_state)" ] && break; sleep 0.1; done
check "uninstall: the event log source is gone" \
  bash -c "! wine reg query 'HKLM\\System\\CurrentControlSet\\Services\\EventLog\\Application\\halvoScheduler' >/dev/null 2>&1"

finish
