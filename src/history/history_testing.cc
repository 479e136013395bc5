/*
 * Builds run records for tests: job 0 gives an on-start run without a schedule, other numbers a
 * job's run, with due, start and end equal.
 */
#include "history/history_testing.h"

namespace tovrin::testing {

RunRecord TestRecord(uint32_t job, const std::string& task) {
  RunRecord r;
  r.kind = job != 0 ? RunKind::kJob : RunKind::kOnStart;
  r.job = job;
  r.task = task;
  r.schedule = job != 0 ? "start none period 60 cron none" : "";
  r.due = r.start = r.end = 134'000'000'000'000'000;
  return r;
}

}  // namespace tovrin::testing
