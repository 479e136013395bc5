#!/usr/bin/env bash
# Programs started by the Windows build under Wine's service manager: a job
# whose task waits for a program that exits with 3 takes its
# "if result == 3" branch. One fresh Wine prefix for the run.
halvo_exe=$1
. "$(dirname "$0")/lib.sh"
export TZ=UTC
. "$(dirname "$0")/wine_session.sh"

install_halvo_into_prefix helper
write_conf() { { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$1"; }
read_log() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' | log_entries; }
wait_for() {  # wait_for SECONDS COMMAND...: polls until the command succeeds
  local i limit=$(($1 * 10))
  shift
  for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
has_entry() { [ -f "$1" ] && read_log "$1" | grep -qxF "$2"; }

halvo install '-cC:\tovrin\p.conf' '-lC:\tovrin\p.log' >/dev/null 2>&1
# Written right before the start: the service reads it when it starts.
write_conf "$dir/p.conf" <<CONF
task branch {
  logend on
  runappandwaitforclose "C:\tovrin\helper.exe" exit 3
  if result == 3
    runappandwaitforclose "C:\tovrin\helper.exe" marker C:\tovrin\taken
  else
    runappandwaitforclose "C:\tovrin\helper.exe" marker C:\tovrin\not-taken
  endif
  runapp C:\tovrin\missing.exe /x
}
job {
  task branch
  starttime $(time_ahead 10)
  period 3600
}
CONF
halvo start >/dev/null 2>&1
check "branch: the task ends" wait_for 60 has_entry "$dir/p.log" "task 'branch' ended."
check "branch: result == 3 takes the branch" test -f "$dir/taken"
check "branch: the else part does not run" test ! -f "$dir/not-taken"
check "branch: a missing program is logged with its command line" \
  has_entry "$dir/p.log" "can't execute C:\\tovrin\\missing.exe /x. "
halvo stop >/dev/null 2>&1
wait_for 15 has_entry "$dir/p.log" "Stopped."
halvo remove >/dev/null 2>&1

finish
