#include "sched/due_jobs.h"

#include "base/local_time.h"
#include "sched/job_occurrences.h"

namespace tovrin {

FileTime NextDueTime = 0;

namespace {

// One below "no time", so that a job whose only time is none is never listed.
constexpr FileTime kNoneListed = kNoTime - 1;

// The moment a job is next due after `now`, under its catch-up policy with
// the clock at `clock`; 0 when its cron search failed, which leaves it out.
// A job that a selection finds late (due more than the grace before the
// clock) has every moment up to the clock settled here, once, those within
// the grace included: under kNone they are passed over and its first moment
// after the clock is its candidate; under kLast they collapse into the
// latest of them, its candidate, and every earlier one is passed over. The job remembers it in `passed_over`, so that
// later selections, counting on from earlier moments of other jobs, agree.
FileTime CandidateOf(Job& job, FileTime now, FileTime clock, LocalClockAt& local, bool* from_cron) {
  FileTime candidate;
  if (job.passed_over > now) {
    LocalClockAt own(job.passed_over);
    candidate = NextOccurrence(job, job.passed_over, own, from_cron);
  } else {
    candidate = NextOccurrence(job, now, local, from_cron);
  }
  if (job.catchup == CatchUp::kAll || candidate == 0 || candidate >= clock - kCatchUpGrace) {
    return candidate;
  }
  const FileTime counted_from = job.passed_over > now ? job.passed_over : now;
  if (job.catchup == CatchUp::kNone) {
    job.passed_over = clock;
  } else {
    job.passed_over = LatestOccurrence(job, counted_from, clock) - 1;
  }
  LocalClockAt own(job.passed_over);
  return NextOccurrence(job, job.passed_over, own, from_cron);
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
  return SelectDue(jobs, count, now, now, list);
}

FileTime SelectDue(Job* jobs, uint32_t count, FileTime now, FileTime clock, DueList* list) {
  LocalClockAt local(now);
  list->count = 0;
  list->resume = false;
  FileTime best = kNoneListed;
  // The first job that tied with `best` when the list was already full.
  uint32_t first_left_out = count;
  for (uint32_t i = 0; i < count; ++i) {
    bool from_cron;
    const FileTime candidate = CandidateOf(jobs[i], now, clock, local, &from_cron);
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
    if (CandidateOf(jobs[i], now, clock, local, &from_cron) == best) PutOff(jobs[i], best, from_cron);
  }
  return best;
}

bool AnyCatchUpPolicy(const Job* jobs, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (jobs[i].catchup != CatchUp::kAll) return true;
  }
  return false;
}

namespace {

// Where the selection that made the current list counted from, so that a
// late timer can make it again with the clock of the moment.
FileTime selected_from = 0;

}  // namespace

void SelectDueJobs(WakeTimer& timer, DueList& list, bool recompute) {
  const FileTime clock = CurrentUtc();
  FileTime now = NextDueTime != 0 ? NextDueTime : clock;
  if (FollowZoneChanges() && !recompute && NextDueTime != 0) {
    // The zone changed while the service waited (the timer wakes it for
    // that): every local time moved, so the selection is made anew, from
    // the clock, since nothing has been due since the last one.
    recompute = true;
    now = clock;
  }
  if (recompute) {
    selected_from = now;
    const FileTime due =
        SelectDue(TheConfiguration.JobTable, TheConfiguration.JobCount, now, clock, &list);
    if (due == 0) {
      NextDueTime = 0;
      return;
    }
    NextDueTime = due + kDueMargin;
  }
  if (NextDueTime != 0) timer.Arm(NextDueTime, list.resume);
}

bool CatchUpAfterLateTimer(WakeTimer& timer, DueList& list) {
  const FileTime clock = CurrentUtc();
  if (NextDueTime == 0 || NextDueTime - kDueMargin >= clock - kCatchUpGrace ||
      !AnyCatchUpPolicy(TheConfiguration.JobTable, TheConfiguration.JobCount)) {
    return true;
  }
  const FileTime due =
      SelectDue(TheConfiguration.JobTable, TheConfiguration.JobCount, selected_from, clock, &list);
  if (due == 0) {
    NextDueTime = 0;
    return false;
  }
  NextDueTime = due + kDueMargin;
  if (NextDueTime <= clock) return true;
  timer.Arm(NextDueTime, list.resume);
  return false;
}

}  // namespace tovrin
