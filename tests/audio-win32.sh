#!/usr/bin/env bash
# Runs the Windows audio tests (WineAudio.*, WineNoSoundServer.*) under Wine.
# Wine finds the sound server through the environment its session starts
# with, so these tests get a prefix and sessions of their own: one session
# without a server, then one with the private server of
# tests/sound-server.sh, whose sink's monitor is recorded for the tests to
# listen to. Everything started here is ended here, by its id.
# Usage: tests/audio-win32.sh HALVO_TESTS_EXE PREFIX_DIR
set -u
tests_exe=$1
export WINEPREFIX=$2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
server_pid= recorder_pid=

end_session() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
}
cleanup() {
  end_session
  [[ -n "$recorder_pid" ]] && kill "$recorder_pid" 2>/dev/null && wait "$recorder_pid" 2>/dev/null
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  mkdir -p "$WINEPREFIX"
  ( flock 9; [[ -f "$WINEPREFIX/system.reg" ]] || { wine wineboot -i >/dev/null 2>&1; wineserver -w; } ) 9>"$WINEPREFIX.lock"
fi

# Starts a session with its streams closed (its services keep them), then
# runs the tests named by $1.
run_tests() {
  end_session
  wine cmd /c exit </dev/null >/dev/null 2>&1
  wineserver -p60 </dev/null >/dev/null 2>&1
  wine "$tests_exe" --gtest_filter="$1"
}

failed=0
echo "=== without a sound server"
export PULSE_SERVER="unix:$dir/none"
HALVO_SOUND_SERVER=none run_tests 'WineNoSoundServer.*' || failed=1

echo "=== with a sound server"
bash "$here/sound-server.sh" "$dir/pulse" &
server_pid=$!
export PULSE_SERVER="unix:$dir/pulse/native"
for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
parec --device=nullsink.monitor --format=s16le --channels=1 --rate=48000 --latency-msec=20 --raw \
  >"$dir/monitor.raw" </dev/null &
recorder_pid=$!
for _ in $(seq 200); do [[ -s "$dir/monitor.raw" ]] && break; sleep 0.05; done
HALVO_SOUND_SERVER=pulse HALVO_MONITOR_FILE="Z:$dir/monitor.raw" run_tests 'WineAudio.*' || failed=1
exit $failed
