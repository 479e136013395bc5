#include "sched/job_occurrences.h"

#include "sched/due_jobs.h"

namespace tovrin {

FileTime NextOccurrence(const Job& job, const JobSchedule& schedule, FileTime now, LocalClockAt& clock,
                        bool* from_cron) {
  *from_cron = false;
  // A job put off is due at the moment it was put off to, and a start still
  // ahead is due as such, whatever the period and cron say.
  if (schedule.deferred_to > now) return schedule.deferred_to;
  if (schedule.start > now) return schedule.start;
  const FileTime periodic = job.period > 0 ? NextPeriodicTime(now, schedule.start, job.period) : kNoTime;
  const FileTime cron = (job.flags & HasCron) != 0 ? NextCronTime(clock.Get(), job.cron) : kNoTime;
  if (cron < periodic) {
    *from_cron = true;
    return cron;
  }
  return periodic;
}

FileTime NextOccurrence(const Job& job, const JobSchedule& schedule, FileTime now) {
  LocalClockAt clock(now);
  bool from_cron;
  return NextOccurrence(job, schedule, now, clock, &from_cron);
}

FileTime NextOccurrence(const Job& job, FileTime now) { return NextOccurrence(job, ScheduleAsRead(job), now); }

namespace {

bool Occurs(FileTime moment, FileTime upto) { return moment != 0 && moment != kNoTime && moment <= upto; }

}  // namespace

FileTime LatestOccurrence(const Job& job, const JobSchedule& schedule, FileTime after, FileTime upto) {
  const FileTime first = NextOccurrence(job, schedule, after);
  if (!Occurs(first, upto)) return 0;
  // A job due every minute after a week's sleep has ten thousand moments:
  // the walk begins in the shortest window before `upto` that holds one.
  // Counted from a later point the moments are the same ones, since the
  // start, the moment put off to, the grid and the cron minutes do not
  // depend on where counting begins once those two are behind.
  static constexpr FileTime kWindows[] = {60 * kTicksPerMinute, kTicksPerDay, 32 * kTicksPerDay,
                                          367 * kTicksPerDay, 9 * 366 * kTicksPerDay};
  FileTime latest = first;
  for (const FileTime window : kWindows) {
    if (upto - window <= first) break;
    const FileTime moment = NextOccurrence(job, schedule, upto - window);
    if (Occurs(moment, upto)) {
      latest = moment;
      break;
    }
  }
  for (;;) {
    const FileTime next = NextOccurrence(job, schedule, latest);
    if (!Occurs(next, upto) || next <= latest) return latest;
    latest = next;
  }
}

FileTime LatestOccurrence(const Job& job, FileTime after, FileTime upto) {
  return LatestOccurrence(job, ScheduleAsRead(job), after, upto);
}

}  // namespace tovrin
