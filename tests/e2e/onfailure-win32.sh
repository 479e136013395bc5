#!/usr/bin/env bash
# Failure tasks in the Windows build under Wine's service manager, as in
# the Linux test: the failure task's program is told what happened through
# the environment block it is started with, once per failed or timed out
# run; a job that succeeds never calls it, while its programs are told
# their job, task and due moment; a failure task that fails itself is
# recorded once and calls nothing; onfailure none turns it off. One fresh
# prefix.
halvo_exe=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/history_lib.sh"
. "$(dirname "$0")/onfailure_lib.sh"
export TZ=UTC
. "$(dirname "$0")/wine_session.sh"

install_halvo_into_prefix helper
runs=$dir/halvo.runs.jsonl
told=$dir/told
mkdir "$told" "$told-works"
write_conf() { { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$1"; }
read_log() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' | log_entries; }
notify_logged() { read_log "$dir/halvo.log" | grep -q "task 'notify' started\.$"; }

# The times leave room for installing and starting under Wine.
onfailure_conf 'C:\tovrin\helper.exe' 'C:\tovrin\told' "$(time_ahead 15)" | write_conf "$dir/onfailure.conf"
halvo install '-cC:\tovrin\onfailure.conf' '-lC:\tovrin\halvo.log' >/dev/null 2>&1
halvo start >/dev/null 2>&1
check "two failed runs of job fails have called the failure task" wait_for_told "$told" 2 fails 90
check "the timed out run has called it" wait_for_told "$told" 1 slow 30
stop_and_remove_service "$dir/halvo.log"
check_failure_tasks "$told" 'C:\tovrin\halvo.runs.jsonl'
check "the log has the failure task's own lines" notify_logged
finish
