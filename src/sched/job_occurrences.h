// The moments at which one job is due, counted as the selection counts
// them: the moment it was put off to while that lies ahead, else its start
// while that lies ahead, then the earlier of its periodic grid and its cron
// specification.
#pragma once

#include <optional>

#include "base/time.h"
#include "config/configuration.h"
#include "sched/job_schedule.h"
#include "sched/next_cron_time.h"

namespace tovrin {

/// The local clock at one instant, made only when a cron job needs it.
class LocalClockAt {
 public:
  explicit LocalClockAt(FileTime utc) : utc_(utc) {}
  const LocalNow& Get() {
    if (!local_) local_ = LocalNowAt(utc_);
    return *local_;
  }

 private:
  FileTime utc_;
  std::optional<LocalNow> local_;
};

/// Returns the moment `job` with `schedule` is next due strictly after
/// `now` (`clock` is the local clock at `now`): the moment it was put off
/// to while that lies ahead, else its start while that lies ahead, else the
/// earlier of its next periodic and next cron time; kNoTime when it has no
/// time left, 0 when its cron search failed. `*from_cron` tells whether the
/// cron specification gave it. Ignores the catch-up state (`passed_over`).
FileTime NextOccurrence(const Job& job, const JobSchedule& schedule, FileTime now, LocalClockAt& clock,
                        bool* from_cron);

/// The same with a clock of its own.
FileTime NextOccurrence(const Job& job, const JobSchedule& schedule, FileTime now);

/// The same for the job as read.
FileTime NextOccurrence(const Job& job, FileTime now);

/// Returns the latest moment in (after, upto] at which `job` with
/// `schedule` is due, counting from `after`; 0 when there is none.
FileTime LatestOccurrence(const Job& job, const JobSchedule& schedule, FileTime after, FileTime upto);

/// The same for the job as read.
FileTime LatestOccurrence(const Job& job, FileTime after, FileTime upto);

}  // namespace tovrin
