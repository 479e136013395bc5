# Sourced by the catch-up scripts after lib.sh: three jobs on one grid of 2
# seconds, one per policy, and the service's timer made to fire late by
# stopping its process (SIGSTOP) for longer than the grace. To its timer a
# stopped process is a computer that slept; nothing in the executable knows
# it is a test.

# The configuration, its first runs at local time $1.
catchup_conf() {
  local policy
  for policy in all last none; do
    cat <<CONF
task $policy {
  logstart off
  writetolog run $policy
}
job {
  task $policy
  starttime $1
  period 2
  catchup $policy
}
CONF
  done
}

# Stops process $1 for 11 seconds (five or six moments) once each job has
# run, and counts the runs with the function $2 (given a policy, prints
# how many times it ran): before_*, burst_* (the second after the gap).
catchup_gap() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$($2 none)" -ge 1 ] 2>/dev/null && break
    sleep 0.1
  done
  kill -STOP "$1"
  before_all=$($2 all) before_last=$($2 last) before_none=$($2 none)
  sleep 11
  kill -CONT "$1"
  sleep 1
  burst_all=$(($($2 all) - before_all))
  burst_last=$(($($2 last) - before_last))
  burst_none=$(($($2 none) - before_none))
}

# The checks, with the run counts over the whole run from the function $1.
check_catchup() {
  check "the three jobs ran alike before the gap ($before_all, $before_last, $before_none)" \
    test "$before_all" -ge 1 -a "$before_all" = "$before_last" -a "$before_last" = "$before_none"
  echo "  right after the gap: all $burst_all, last $burst_last, none $burst_none"
  check "all: every missed run at once (at least 4)" test "$burst_all" -ge 4
  check "last: one run for all the missed ones (the next may follow)" test "$burst_last" -ge 1 -a "$burst_last" -le 2
  check "none: only the runs still ahead" test "$burst_none" -le 1
  # The jobs share their grid, so the counts over the whole run differ by
  # the missed runs exactly: none has them all less, last one more than none.
  local all last none
  all=$($1 all) last=$($1 last) none=$($1 none)
  echo "  over the whole run: all $all, last $last, none $none"
  check "last ran once more than none" test "$last" = $((none + 1))
  check "all ran every missed moment" test $((all - none)) -ge 4
}
