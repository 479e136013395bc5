#!/usr/bin/env bash
# Runs the native service idle for one minute (its only job is due long
# after) and reports how often its threads woke up and its resident memory,
# next to the cron daemon's when one runs here. With "runs" as the third
# argument it keeps a run history, as an installed service does.
# Usage: bench/idle_service.sh [path/to/halvo] [seconds] [runs]
set -eu
halvo=${1:-build/native/halvo}
seconds=${2:-60}
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT

cat >"$dir/idle.conf" <<'CONF'
waitthreads 2
task later {
  sleep 100
}
job {
  task later
  crontime 0 3 1 1 *
}
CONF
runs=()
if [ "${3-}" = runs ]; then runs=("-r$dir/idle.runs.jsonl"); fi
"$halvo" srv "-c$dir/idle.conf" "-l$dir/idle.log" "${runs[@]}" &
pid=$!
sleep 2  # let start-up settle before counting

switches() {  # voluntary + involuntary context switches over all threads
  cat /proc/"$pid"/task/*/status 2>/dev/null |
    awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'
}
before=$(switches)
sleep "$seconds"
after=$(switches)
rss_kb=$(awk '/VmRSS/ { print $2 }' /proc/"$pid"/status)
threads=$(ls /proc/"$pid"/task | wc -l)
echo "halvo idle for ${seconds} s: $((after - before)) wake-ups (context switches), ${threads} threads, resident ${rss_kb} kB"
if cron_pid=$(pidof cron 2>/dev/null); then
  echo "cron daemon: resident $(awk '/VmRSS/ { print $2 }' /proc/"${cron_pid%% *}"/status) kB"
else
  echo "cron daemon: not running here (measured on this kind of machine: 2.6 MB resident)"
fi
