#!/usr/bin/env bash
# A reload of the Windows build under Wine's service manager, through
# "halvo reload" (the parameter-change control): a job replaced in the file
# runs no more and its successor runs; a named job with unchanged times
# keeps its due moments; a file with an error is refused by the verb (exit 3,
# nothing sent) and, sent with --force, by the service, whose jobs go on.
halvo_exe=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/history_lib.sh"
export TZ=UTC
. "$(dirname "$0")/wine_session.sh"

install_halvo_into_prefix
runs=$dir/halvo.runs.jsonl
read_log() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' | log_entries; }
has_entry() {  # has_entry TEXT SECONDS: the service's log has the entry within SECONDS
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [ -f "$dir/halvo.log" ] && read_log "$dir/halvo.log" | grep -qxF "$1" && return 0
    sleep 0.1
  done
  return 1
}
write_conf() { { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$dir/halvo.conf"; }
# The times leave room for installing and starting under Wine on a busy machine.
start=$(time_ahead 8)
conf_with() {  # conf_with TASK-OF-THE-SECOND-JOB
  write_conf <<CONF
task steady {
  writetolog steady
}
task old {
  writetolog old
}
task new {
  writetolog new
}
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

conf_with old
halvo install '-cC:\tovrin\halvo.conf' '-lC:\tovrin\halvo.log' '-rC:\tovrin\halvo.runs.jsonl' >/dev/null 2>&1
halvo start >/dev/null 2>&1
check "the first file's job runs" wait_for_records 'r["task"] == "old"' 1 40

conf_with new
halvo reload >"$scratch/reload.out" 2>&1
code=$?
check "reload: sent, exit 0" test "$code" = 0
check "the service reloaded" has_entry "Configuration reloaded." 10
check "the new job runs" wait_for_records 'r["task"] == "new"' 2 15
olds=$(count_records 'r["task"] == "old"')
sleep 2
check "the replaced job runs no more" test "$(count_records 'r["task"] == "old"')" = "$olds"

printf 'task x {\n  if reslt == 1\n  writetolog bad\n  endif\n}\njob {\n  task x\n  period 1\n}\n' | write_conf
halvo reload >"$scratch/refused.out" 2>&1
code=$?
check "reload: a file with an error is not sent, exit 3" test "$code" = 3
check "reload: the reader's line printed" grep -qF "unknow value 'reslt == 1' in line 2" "$scratch/refused.out"
halvo reload --force >/dev/null 2>&1
check "reload --force: the service refuses the file and says so" \
  has_entry "Configuration not reloaded: the service keeps the one it had." 10
news=$(count_records 'r["task"] == "new"')
check "the jobs it had go on" wait_for_records 'r["task"] == "new"' $((news + 2)) 15

stop_and_remove_service "$dir/halvo.log"
check "the named job kept its due moments: one second apart across both reloads" due_every_second steady
finish
