#!/bin/sh
# Runs a private PulseAudio server for the audio tests, in the foreground
# until it is ended (SIGTERM): one null sink, "nullsink", whose monitor
# records what was played, and no other device. Its socket is DIR/native;
# clients find it through PULSE_SERVER=unix:DIR/native. Its messages go to
# DIR/server.log.
# Usage: tests/sound-server.sh DIR
set -eu
dir=$1
mkdir -p "$dir"
chmod 700 "$dir"
export XDG_RUNTIME_DIR="$dir" HOME="$dir"
unset PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
exec pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no -n \
  --load="module-null-sink sink_name=nullsink" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
  >"$dir/server.log" 2>&1
