# Sourced by the writetolog end-to-end scripts after lib.sh: the task that
# both builds run, and what its log must show.

# The configuration: a task that runs once, $1 seconds from now; $2 is the
# quoted path of the test helper program, which the task runs to exit with 3.
notes_conf() {
  cat <<CONF
task notes {
  writetolog
  writetolog empty %e/%r
  runappandwaitforclose $2 exit 3
  writetolog run %e/%r at %D{yyyy'-'MM'-'dd} %T{HH':'mm':'ss} 100%% done
  writetolog again %e
  closelogfile
  writetolog dropped while closed
  closelogfile
  if errorlevel == 1
    openlogfile
  endif
  writetolog reopened %e
}
job {
  task notes
  # a period keeps the service waiting for the next run, ready to stop
  period 3600
  starttime $(time_ahead "$1")
}
CONF
}

# Checks the log $1, UTF-8 with one entry per line.
check_notes() {
  local log=$1 line stamp expanded gap
  log_entries <"$log" >"$scratch/got"
  cat >"$scratch/want" <<'WANT'
Started.
empty 1/0
again 0
Log file closed.
Log file opened.
reopened 0
Stopped.
WANT
  check "the configuration is read without a message" test "$(grep -c '^  ' "$scratch/got")" = 0
  check "the entries in order" in_order "$scratch/got" "$scratch/want"
  check "nothing is written while the log is closed" test "$(grep -c dropped "$log")" = 0
  # After the program that exited with 3: errorlevel 0, result 3.
  line=$(grep -E ' - run ' "$log")
  check "the run line reads 'run 0/3 at DATE TIME 100% done' (got '$line')" \
    grep -qE '^[0-9-]{10} [0-9:]{8} - run 0/3 at [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} 100% done$' <<<"$line"
  stamp=$(sed -E 's/^([0-9]{2})-([0-9]{2})-([0-9]{4}) ([0-9:]{8}) - .*/\3-\2-\1 \4/' <<<"$line")
  expanded=$(sed -E 's/.* - run 0\/3 at ([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}) 100% done$/\1/' <<<"$line")
  gap=$(( $(date -d "$stamp" +%s) - $(date -d "$expanded" +%s) ))
  check "the date and time are the log's own local time (stamp $stamp, text $expanded)" \
    test "$gap" -ge 0 -a "$gap" -le 1
}
