#include "sched/due_jobs.h"

#include <optional>

#include "base/local_time.h"
#include "sched/next_cron_time.h"

namespace tovrin {

FileTime NextDueTime = 0;

namespace {

// One below "no time", so that a job whose only time is none is never listed.
constexpr FileTime kNoneListed = kNoTime - 1;

// The local clock of one selection, made only when a cron job needs it.
class SelectionClock {
 public:
  explicit SelectionClock(FileTime now) : now_(now) {}
  const LocalNow& Get() {
    if (!local_) local_ = LocalNowAt(now_);
    return *local_;
  }

 private:
  FileTime now_;
  std::optional<LocalNow> local_;
};

// The moment a job is next due after `now`; 0 when its cron search failed,
// which leaves it out. `*from_cron` tells whether the cron specification
// gave it.
FileTime CandidateOf(const Job& job, FileTime now, SelectionClock& clock, bool* from_cron) {
  *from_cron = false;
  // A start still ahead is due as such, whatever the period and cron say.
  if (job.start > now) return job.start;
  const FileTime periodic = job.period > 0 ? NextPeriodicTime(now, job.start, job.period) : kNoTime;
  const FileTime cron = (job.flags & HasCron) != 0 ? NextCronTime(clock.Get(), job.cron) : kNoTime;
  if (cron < periodic) {
    *from_cron = true;
    return cron;
  }
  return periodic;
}

// A job that found the list full at `due` is put off by two seconds: its
// start moves so that the next selection finds it due then. Moving the
// start of a job timed by its cron specification alone would not change
// its cron time, so its start is set to just after the missed moment.
void PutOff(Job& job, FileTime due, bool from_cron) {
  if (from_cron && job.period == 0) {
    job.start = due + kDueListDeferral;
  } else {
    job.start += kDueListDeferral;
  }
}

}  // namespace

FileTime NextPeriodicTime(FileTime now, FileTime start, FileTime period) {
  const FileTime k = (now - start) / period;
  const FileTime t = start + k * period;
  return now < t ? t : t + period;
}

FileTime SelectDue(Job* jobs, uint32_t count, FileTime now, DueList* list) {
  SelectionClock clock(now);
  list->count = 0;
  list->resume = false;
  FileTime best = kNoneListed;
  // The first job that tied with `best` when the list was already full.
  uint32_t first_left_out = count;
  for (uint32_t i = 0; i < count; ++i) {
    bool from_cron;
    const FileTime candidate = CandidateOf(jobs[i], now, clock, &from_cron);
    if (candidate == 0 || candidate > best) continue;
    const bool resume = (jobs[i].flags & ResumeForRun) != 0;
    if (candidate < best) {
      best = candidate;
      list->count = 1;
      list->jobs[0] = i;
      list->resume = resume;
      first_left_out = count;
    } else if (list->count < kMaxDueJobs) {
      list->jobs[list->count++] = i;
      list->resume = list->resume || resume;
    } else if (first_left_out == count) {
      first_left_out = i;
    }
  }
  if (list->count == 0) return 0;
  // Put off the jobs left out of a full list, but only those that tie with
  // the final moment: one that tied with an earlier, later-beaten moment was
  // never due now.
  for (uint32_t i = first_left_out; i < count; ++i) {
    bool from_cron;
    if (CandidateOf(jobs[i], now, clock, &from_cron) == best) PutOff(jobs[i], best, from_cron);
  }
  return best;
}

void SelectDueJobs(WakeTimer& timer, DueList& list, bool recompute) {
  FileTime now = NextDueTime != 0 ? NextDueTime : CurrentUtc();
  if (FollowZoneChanges() && !recompute && NextDueTime != 0) {
    // The zone changed while the service waited (the timer wakes it for
    // that): every local time moved, so the selection is made anew, from
    // the clock, since nothing has been due since the last one.
    recompute = true;
    now = CurrentUtc();
  }
  if (recompute) {
    const FileTime due =
        SelectDue(TheConfiguration.JobTable, TheConfiguration.JobCount, now, &list);
    if (due == 0) {
      NextDueTime = 0;
      return;
    }
    NextDueTime = due + kDueMargin;
  }
  if (NextDueTime != 0) timer.Arm(NextDueTime, list.resume);
}

}  // namespace tovrin
