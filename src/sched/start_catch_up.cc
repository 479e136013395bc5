/*
 * Finds the jobs owed one run at start by asking the caller's lookup for each job's latest
 * recorded moment and then searching from there up to the start.
 */
#include "sched/start_catch_up.h"

#include "config/config_listing.h"
#include "sched/job_occurrences.h"

namespace tovrin {

std::vector<MissedRun> MissedWhileStopped(const Configuration& config, FileTime started,
                                          const LatestDueLookup& latest_due) {
  std::vector<MissedRun> missed;
  for (uint32_t i = 0; i < config.JobCount; ++i) {
    const Job& job = config.JobTable[i];
    // A job whose task index is outside the table, or whose task has no name, is passed over
    // before its key is built.
    if (job.catchup != CatchUp::kLast || job.task < 0 || static_cast<uint32_t>(job.task) >= config.TaskCount ||
        config.TaskTable[job.task].name == nullptr) {
      continue;
    }
    const FileTime recorded = latest_due(JobKeyOf(config, i));
    // Without a record the job is new and owed nothing; a record at or after the start leaves no
    // span to search.
    if (recorded <= 0 || recorded >= started) continue;
    const FileTime latest = LatestOccurrence(job, recorded, started);
    if (latest != 0) missed.push_back({i, latest});
  }
  return missed;
}

}  // namespace tovrin
