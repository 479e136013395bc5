#!/usr/bin/env bash
# Time limits and overlap policies in the Windows service under Wine's
# service manager: a run past its timelimit is cut off as "timed out", and
# the program it waits for is ended with the program that one started,
# while a program started with runapp runs on; under skip, queue and
# replace a job due every second whose task lasts 2.5 s never runs twice at
# once, and every due second is recorded.
halvo_exe=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/history_lib.sh"
. "$(dirname "$0")/limits_lib.sh"
export TZ=UTC
. "$(dirname "$0")/wine_session.sh"

install_halvo_into_prefix helper
runs=$dir/limits.runs.jsonl
write_conf() { { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$1"; }
read_log() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r'; }

halvo install '-cC:\tovrin\limits.conf' '-lC:\tovrin\limits.log' >/dev/null 2>&1
# Written right before the start, with room for starting under Wine on a
# busy machine. Each helper writes its marker once its sleep is over: the
# one started with runapp after 7 s, the ones the limit ends would after
# 5 s (the program's child) and 6 s (the program).
start=$(time_ahead 10)
{
  overlap_conf "$start"
  cat <<CONF
task hang {
  runappandwaitforclose C:\\tovrin\\helper.exe spawn "marker C:\\tovrin\\spawned"
  runapp C:\\tovrin\\helper.exe sleep 7000 marker C:\\tovrin\\left
  runappandwaitforclose C:\\tovrin\\helper.exe spawn "sleep 5000 marker C:\\tovrin\\child" sleep 6000 marker C:\\tovrin\\program
  writetolog not reached
}
job hang {
  task hang
  starttime $start
  timelimit 2
}
CONF
} | write_conf "$dir/limits.conf"
halvo start >/dev/null 2>&1

check "hang: recorded timed out" wait_for_records 'r["task"] == "hang" and r["outcome"] == "timed out"' 1 60
for ((i = 0; i < 300; i++)); do [ -f "$dir/left" ] && break; sleep 0.1; done
check "hang: the program started with runapp runs on to its end" test -f "$dir/left"
check "hang: the program waited for was ended" test ! -f "$dir/program"
check "hang: the program it started was ended with it" test ! -f "$dir/child"
check "hang: a program started the same way, with no limit to end it, runs" test -f "$dir/spawned"
# Enough runs of the overlap jobs for each policy to have acted.
check "the overlap policies acted" wait_for_records 'r["outcome"] in ("skipped", "replaced")' 6 40
stop_and_remove_service "$dir/limits.log"

read_log "$dir/limits.log" | log_entries >"$scratch/limits.log"
check "hang: one log line for the limit" test "$(grep -cxF "  task 'hang' timed out" "$scratch/limits.log")" = 1
check "hang: no step after the cut" bash -c "! grep -q 'not reached' '$scratch/limits.log'"
check "hang: the run lasted its limit, not its program's 6 s" /usr/bin/python3 -c '
import json, sys
from datetime import datetime
t = lambda s: datetime.strptime(s, "%Y-%m-%dT%H:%M:%S.%fZ")
for r in map(json.loads, open(sys.argv[1])):
    if r["task"] == "hang":
        d = (t(r["end"]) - t(r["start"])).total_seconds()
        assert 2 <= d < 6, d' "$runs"
check_overlap_jobs
check "replace: one log line per replaced run" test \
  "$(grep -cxF "  task 'replace' replaced" "$scratch/limits.log")" = "$(count_records 'r["task"] == "replace" and r["outcome"] == "replaced"')"
finish
