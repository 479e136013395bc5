// Catch-up across restarts: a job with the policy last that was due while
// the service was not running (the computer was off, or the service was
// stopped) runs once right after start, as its one run for all the moments
// it missed. What the service ran before is known from its run history,
// which gives, per job, the latest due moment it recorded.
//
// A job is recognised in the history by its JobKey: a named job by its name,
// another by its task's name and its schedule as read (JobScheduleText), so
// that an unnamed job whose task was renamed or whose times were edited is a
// new job. A new job has no record and is not caught up: what
// it would have missed before it existed is nothing. Without a history
// every job is new, so nothing is caught up.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/text.h"
#include "base/time.h"
#include "config/configuration.h"
#include "history/run_record.h"

namespace tovrin {

/// The latest due moment recorded for the job of `key`; 0 when there is none.
using LatestDueLookup = std::function<FileTime(const JobKey& key)>;

/// One run owed at start: the job and the moment it stands for (its latest
/// moment before the start).
struct MissedRun {
  uint32_t job;
  FileTime due;
};

/// Returns, in table order, the jobs of `config` with the policy last that
/// have a due moment after their latest recorded one and not after
/// `started`, each with the latest such moment.
std::vector<MissedRun> MissedWhileStopped(const Configuration& config, FileTime started,
                                          const LatestDueLookup& latest_due);

}  // namespace tovrin
