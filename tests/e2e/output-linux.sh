#!/usr/bin/env bash
# What the programs of a run print, kept per run by the Linux service: both
# streams of a job's program shown by "halvo history --output"; a program
# that prints 50 MB leaves a file within the limit that ends with its last
# line; a runapp program that prints after a SIGTERM of the service goes on
# without an error or a signal; a rotation of the history removes the
# outputs of the records it drops; a job that keeps nothing.
halvo=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/history_lib.sh"
export TZ=UTC
runs=$scratch/runs.jsonl
folder=$runs.d

# A history just under its limit, and a rotated one before it: the next
# record rotates, the rotated file's records go, and the outputs they name.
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
for name in ("old-1.out", "kept-1.out", "stray-1.out"):
    open(os.path.join(runs + ".d", name), "w").write("hi\n")
open(runs + ".1", "w").write(record("old", "old-1.out"))
with open(runs, "w") as f:
    f.write(record("kept", "kept-1.out"))
    pad = record("x" * 2000)
    size = len(record("kept", "kept-1.out"))
    while size + len(pad) < 4 * 1024 * 1024 - 100:
        f.write(pad)
        size += len(pad)
    # The last pad fills it to 100 bytes before the limit.
    f.write(record("x" * (4 * 1024 * 1024 - 100 - size - len(record("")))))
PY

conf=$scratch/output.conf
cat >"$conf" <<CONF
task both {
  runappandwaitforclose /bin/sh -c "echo to-out; echo to-err >&2; echo again-out; exit 2"
}
task flood {
  runappandwaitforclose /bin/sh -c "yes 0123456789abcdef | head -c 49999992; echo the-last-line"
}
task outlives {
  runapp /bin/sh -c "while [ ! -s $scratch/stopped ]; do sleep 0.1; done; yes | head -c 3000000; echo \$? >$scratch/after"
}
task quiet {
  runappandwaitforclose /bin/true
}
job both {
  task both
  starttime $(time_ahead 6)
}
job flood {
  task flood
  starttime $(time_ahead 6)
}
job {
  task outlives
  starttime $(time_ahead 6)
}
job {
  task quiet
  starttime $(time_ahead 6)
}
CONF
"$halvo" srv "-c$conf" "-l$scratch/output.log" "-r$runs" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
cleanup_hooks+=("kill -KILL $pid 2>/dev/null")
check "the four runs are recorded" wait_for_records 'r["task"] in ("both", "flood", "outlives", "quiet")' 4 30
kill -TERM "$pid"
check "SIGTERM ends the service" wait_for_end "$pid" 15
echo stopped >"$scratch/stopped"
check "the program started by runapp prints 3 MB after the service's end, and its writes all succeed" \
  bash -c "for i in \$(seq 100); do [ -s '$scratch/after' ] && break; sleep 0.1; done; [ \"\$(cat '$scratch/after')\" = 0 ]"
check "nothing the programs printed reached the service's own streams" \
  bash -c "! grep -q 'to-out\|to-err\|0123456789abcdef' '$scratch/stdout' '$scratch/stderr'"

field() { /usr/bin/python3 -c '
import json, sys
for line in open(sys.argv[1]):
    r = json.loads(line)
    if r["task"] == sys.argv[2]: print(r.get(sys.argv[3], "-"))' "$runs" "$1" "$2"; }
both=$folder/$(field both output)
check "both streams, in the order written, in the run's file, named by its record" \
  test "$(cat "$both")" = "$(printf 'to-out\nto-err\nagain-out')"
check "the record gives the bytes printed and says nothing was cut" \
  test "$(field both output_bytes) $(field both output_cut)" = "24 False"
check "the file is for the service's user and group alone" test "$(stat -c %a "$both")" = 640
flood=$folder/$(field flood output)
check "50 MB printed: all counted, cut, the file within the limit" \
  test "$(field flood output_bytes) $(field flood output_cut)" = "50000006 True" -a "$(stat -c %s "$flood")" -le $((1024 * 1024 + 100))
check "50 MB printed: the file's last line is the program's last line" test "$(tail -n 1 "$flood")" = the-last-line
check "50 MB printed: one marker line says how much was left out" \
  test "$(grep -c '^\[\.\.\. [0-9]* bytes of output left out \.\.\.\]$' "$flood")" = 1
check "a run that prints nothing has no output fields" test "$(field quiet output_bytes)" = "-"
check "the rotation removed the output of the record it dropped, kept the others" \
  test ! -e "$folder/old-1.out" -a -e "$folder/kept-1.out" -a -e "$folder/stray-1.out"

"$halvo" history "-r$runs" --output --task=both >"$scratch/history" 2>&1
status=$?
cat "$scratch/history"
check "history --output: exit code 0" test "$status" = 0
check "history --output: the run's output under its line, indented" \
  bash -c "grep -A3 ' both ' '$scratch/history' | tail -n 3 | diff - <(printf '    to-out\n    to-err\n    again-out\n')"
"$halvo" history "-r$runs" --json --task=both >"$scratch/json"
check "history --json: the output file's path" \
  /usr/bin/python3 -c 'import json, sys; r = json.loads(open(sys.argv[1]).read()); assert r["output_path"] == sys.argv[2], r' \
  "$scratch/json" "$both"
rm "$both"
"$halvo" history "-r$runs" --output --last=10 >"$scratch/missing" 2>&1
status=$?
check "history --output: a missing file is one line, and not fatal" \
  test "$status" = 0 -a "$(grep -c "(output $both is missing)" "$scratch/missing")" = 1
check "history --output: the other runs' outputs are still shown" grep -q '^    the-last-line$' "$scratch/missing"
finish
