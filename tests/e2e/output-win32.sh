#!/usr/bin/env bash
# What the programs of a run print, kept per run by the Windows build under
# Wine's service manager: both streams of a job's program shown by
# "halvo history --output"; a program that prints 50 MB leaves a file
# within the limit that ends with its last line, and all its writes
# succeed; a job with outputlimit 0 keeps nothing; a rotation of the
# history removes the outputs of the records it drops. One fresh prefix.
halvo_exe=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/history_lib.sh"
export TZ=UTC
. "$(dirname "$0")/wine_session.sh"

install_halvo_into_prefix helper
runs=$dir/halvo.runs.jsonl
folder=$runs.d
write_conf() { { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$1"; }
read_log() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' | log_entries; }

# A history just under its limit and a rotated one before it, as in the
# Linux test: the first record rotates, and the rotated records' outputs go.
/usr/bin/python3 - "$runs" <<'PY'
import json, os, sys
runs = sys.argv[1]
def record(task, output=None):
    r = {"kind": "job", "job": 9, "task": task, "schedule": "s", "due": "2026-01-01T00:00:00.000Z",
         "start": "2026-01-01T00:00:00.000Z", "end": "2026-01-01T00:00:00.000Z", "outcome": "succeeded",
         "errorlevel": 0, "result": 0}
    if output: r.update(output=output, output_bytes=3, output_cut=False)
    return json.dumps(r) + "\n"
os.makedirs(runs + ".d")
for name in ("old-1.out", "kept-1.out"):
    open(os.path.join(runs + ".d", name), "w").write("hi\n")
open(runs + ".1", "w").write(record("old", "old-1.out"))
with open(runs, "w") as f:
    f.write(record("kept", "kept-1.out"))
    pad = record("x" * 2000)
    size = len(record("kept", "kept-1.out"))
    while size + len(pad) < 4 * 1024 * 1024 - 100:
        f.write(pad)
        size += len(pad)
    f.write(record("x" * (4 * 1024 * 1024 - 100 - size - len(record("")))))
PY

# The times leave room for installing and starting under Wine.
write_conf "$dir/output.conf" <<CONF
task both {
  runappandwaitforclose C:\\tovrin\\helper.exe out to-out err to-err out again-out exit 2
}
task flood {
  runappandwaitforclose C:\\tovrin\\helper.exe written C:\\tovrin\\written flood 50000013
}
task quiet {
  runappandwaitforclose C:\\tovrin\\helper.exe exit 0
}
task unkept {
  runappandwaitforclose C:\\tovrin\\helper.exe out not-kept
}
job both {
  task both
  starttime $(time_ahead 10)
}
job flood {
  task flood
  starttime $(time_ahead 10)
}
job {
  task quiet
  starttime $(time_ahead 10)
}
job {
  task unkept
  starttime $(time_ahead 10)
  outputlimit 0
}
CONF
halvo install '-cC:\tovrin\output.conf' '-lC:\tovrin\halvo.log' >/dev/null 2>&1
halvo start >/dev/null 2>&1
check "the four runs are recorded" wait_for_records 'r["task"] in ("both", "flood", "quiet", "unkept")' 4 60
stop_and_remove_service "$dir/halvo.log"

field() { /usr/bin/python3 -c '
import json, sys
for line in open(sys.argv[1]):
    r = json.loads(line)
    if r["task"] == sys.argv[2]: print(r.get(sys.argv[3], "-"))' "$runs" "$1" "$2"; }
both=$folder/$(field both output)
check "both streams, in the order written, in the run's file, named by its record" \
  test "$(tr -d '\r' <"$both")" = "$(printf 'to-out\nto-err\nagain-out')"
check "the record gives the bytes printed and says nothing was cut" \
  test "$(field both output_bytes) $(field both output_cut)" = "$(stat -c %s "$both") False"
flood=$folder/$(field flood output)
check "50 MB printed: every write succeeded" test "$(cat "$dir/written")" = ok
check "50 MB printed: all counted, cut, the file within the limit" \
  test "$(field flood output_bytes) $(field flood output_cut)" = "50000013 True" -a "$(stat -c %s "$flood")" -le $((1024 * 1024 + 100))
check "50 MB printed: the file's last line is the program's last line" test "$(tail -n 1 "$flood")" = "end of flood"
check "a run that prints nothing has no output fields" test "$(field quiet output_bytes)" = "-"
check "a job with outputlimit 0 keeps nothing" test "$(field unkept output_bytes)" = "-"
check "the rotation removed the output of the record it dropped, kept the other" \
  test ! -e "$folder/old-1.out" -a -e "$folder/kept-1.out"

halvo history '-rC:\tovrin\halvo.runs.jsonl' --output --task=both 2>&1 | tr -d '\r' >"$scratch/history"
cat "$scratch/history"
check "history --output: the run's output under its line, indented" \
  bash -c "grep -A3 ' both ' '$scratch/history' | tail -n 3 | diff - <(printf '    to-out\n    to-err\n    again-out\n')"
halvo history '-rC:\tovrin\halvo.runs.jsonl' --json --task=both 2>/dev/null | tr -d '\r' >"$scratch/json"
check "history --json: the output file's path" \
  /usr/bin/python3 -c 'import json, sys; r = json.loads(open(sys.argv[1]).read()); assert r["output_path"] == sys.argv[2], r' \
  "$scratch/json" "C:\\tovrin\\halvo.runs.jsonl.d\\$(field both output)"
finish
