# Shared by the end-to-end scripts: a scratch folder, checks and a summary.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tovrin-e2e.XXXXXX")
passed=0
failed=0
cleanup_hooks=()
on_exit() {
  local hook
  for hook in "${cleanup_hooks[@]}"; do eval "$hook"; done
  rm -rf "$scratch"
}
trap on_exit EXIT

check() {  # check NAME COMMAND...: one named check, reported as it ends
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok: $name"
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
  fi
}

# Local time N seconds ahead, in the form starttime takes.
time_ahead() { date -d "+$1 seconds" '+%Y-%m-%d %H:%M:%S'; }

# The entries of a log without their timestamps, one per line.
log_entries() { sed -E 's/^[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} - //' | grep -v '^$'; }

# Whether the lines of file $1 contain the lines of file $2 in that order.
in_order() {
  awk 'BEGIN { i = 0; n = 0 } NR==FNR { want[n++] = $0; next } i < n && $0 == want[i] { i++ } END { exit !(i == n) }' "$2" "$1"
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# Waits up to $2 seconds for process $1, a child of this shell, to end; its
# exit code in $status.
wait_for_end() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      status=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to $2 seconds for the log file $1 to hold the entry $3 (its
# timestamp left out).
wait_for_line() {  # file $1 has the entry $3 within $2 seconds
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [ -f "$1" ] && log_entries <"$1" | grep -qxF "$3" && return 0
    sleep 0.1
  done
  return 1
}
