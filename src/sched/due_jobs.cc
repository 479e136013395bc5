#include "sched/due_jobs.h"

#include <utility>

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
// latest of them, its candidate, and every earlier one is passed over. Its
// schedule remembers it in `passed_over`, so that later selections,
// counting on from earlier moments of other jobs, agree.
FileTime CandidateOf(const Job& job, JobSchedule& schedule, FileTime now, FileTime clock, LocalClockAt& local,
                     bool* from_cron) {
  FileTime candidate;
  if (schedule.passed_over > now) {
    LocalClockAt own(schedule.passed_over);
    candidate = NextOccurrence(job, schedule, schedule.passed_over, own, from_cron);
  } else {
    candidate = NextOccurrence(job, schedule, now, local, from_cron);
  }
  if (job.catchup == CatchUp::kAll || candidate == 0 || candidate >= clock - kCatchUpGrace) {
    return candidate;
  }
  const FileTime counted_from = schedule.passed_over > now ? schedule.passed_over : now;
  if (job.catchup == CatchUp::kNone) {
    schedule.passed_over = clock;
  } else {
    schedule.passed_over = LatestOccurrence(job, schedule, counted_from, clock) - 1;
  }
  LocalClockAt own(schedule.passed_over);
  return NextOccurrence(job, schedule, schedule.passed_over, own, from_cron);
}

// Whether a job's candidate is the moment it was put off to. Once that
// moment is behind, every candidate lies after it, so equality says it.
bool IsPutOff(const JobSchedule& schedule, FileTime candidate) { return candidate == schedule.deferred_to; }

// A job that found the list full at `due` is put off by two seconds: it is
// due then, and its start moves so that its periodic grid goes on from
// there. Moving the start of a job timed by its cron specification alone
// would not change its cron time, so its start is set to the moment it is
// put off to. A job put off again keeps the moment it has waited since.
void PutOff(const Job& job, JobSchedule& schedule, FileTime due, bool from_cron) {
  if (!IsPutOff(schedule, due)) schedule.waiting_since = due;
  if (from_cron && job.period == 0) {
    schedule.start = due + kDueListDeferral;
  } else {
    schedule.start += kDueListDeferral;
  }
  schedule.deferred_to = due + kDueListDeferral;
}

// The jobs that tie at the earliest moment so far, as far as the list can
// hold them: those put off to it, ordered by the moment they wait since
// and then by table order, and those due at it by their own times, in
// table order. Each kind keeps at most kMaxDueJobs; a job that neither
// keeps is left out, and so is one pushed out of the put-off ones by a
// job waiting longer.
class Ties {
 public:
  explicit Ties(const JobSchedule* schedules, uint32_t count) : schedules_(schedules), first_left_out_(count) {}

  void Clear(uint32_t count) {
    put_off_count_ = own_count_ = 0;
    first_left_out_ = count;
  }

  // Jobs come in table order.
  void Add(uint32_t job, bool put_off) {
    if (!put_off) {
      if (own_count_ < kMaxDueJobs) {
        own_[own_count_++] = job;
      } else {
        LeaveOut(job);
      }
      return;
    }
    uint32_t at = put_off_count_;
    if (at == kMaxDueJobs) {
      if (!WaitsLonger(job, put_off_[at - 1])) {
        LeaveOut(job);
        return;
      }
      LeaveOut(put_off_[--at]);
    } else {
      ++put_off_count_;
    }
    for (; at > 0 && WaitsLonger(job, put_off_[at - 1]); --at) put_off_[at] = put_off_[at - 1];
    put_off_[at] = job;
  }

  // Fills `list` with the put-off jobs kept, then the others while room is
  // left; those for which none is left are left out.
  void Fill(DueList* list) {
    list->count = 0;
    for (uint32_t i = 0; i < put_off_count_; ++i) list->jobs[list->count++] = put_off_[i];
    own_listed_ = kMaxDueJobs - put_off_count_;
    if (own_listed_ > own_count_) own_listed_ = own_count_;
    if (own_listed_ < own_count_) LeaveOut(own_[own_listed_]);
    for (uint32_t i = 0; i < own_listed_; ++i) list->jobs[list->count++] = own_[i];
  }

  // After Fill: whether a job that tied is in the list.
  bool Listed(uint32_t job, bool put_off) const {
    if (put_off) return put_off_count_ > 0 && !WaitsLonger(put_off_[put_off_count_ - 1], job);
    return own_listed_ > 0 && job <= own_[own_listed_ - 1];
  }

  // The first job in table order that tied and is not listed; the count of
  // jobs when every one that tied is.
  uint32_t first_left_out() const { return first_left_out_; }

 private:
  // Whether job `a` comes before job `b` among those put off.
  bool WaitsLonger(uint32_t a, uint32_t b) const {
    const FileTime since_a = schedules_[a].waiting_since, since_b = schedules_[b].waiting_since;
    return since_a != since_b ? since_a < since_b : a < b;
  }
  void LeaveOut(uint32_t job) {
    if (job < first_left_out_) first_left_out_ = job;
  }

  const JobSchedule* schedules_;
  uint32_t put_off_[kMaxDueJobs];
  uint32_t put_off_count_ = 0;
  uint32_t own_[kMaxDueJobs];
  uint32_t own_count_ = 0;
  uint32_t own_listed_ = 0;
  uint32_t first_left_out_;
};

}  // namespace

FileTime NextPeriodicTime(FileTime now, FileTime start, FileTime period) {
  const FileTime k = (now - start) / period;
  const FileTime t = start + k * period;
  return now < t ? t : t + period;
}

FileTime SelectDue(const Job* jobs, JobSchedule* schedules, uint32_t count, FileTime now, DueList* list) {
  return SelectDue(jobs, schedules, count, now, now, list);
}

FileTime SelectDue(const Job* jobs, JobSchedule* schedules, uint32_t count, FileTime now, FileTime clock,
                   DueList* list) {
  LocalClockAt local(now);
  FileTime best = kNoneListed;
  Ties ties(schedules, count);
  for (uint32_t i = 0; i < count; ++i) {
    bool from_cron;
    const FileTime candidate = CandidateOf(jobs[i], schedules[i], now, clock, local, &from_cron);
    if (candidate == 0 || candidate > best) continue;
    if (candidate < best) {
      best = candidate;
      ties.Clear(count);
    }
    ties.Add(i, IsPutOff(schedules[i], candidate));
  }
  ties.Fill(list);
  list->resume = false;
  if (list->count == 0) {
    list->moment = 0;
    return 0;
  }
  list->moment = best;
  for (uint32_t i = 0; i < list->count; ++i) {
    list->resume = list->resume || (jobs[list->jobs[i]].flags & ResumeForRun) != 0;
  }
  // Put off the jobs left out of a full list, but only those that tie with
  // the final moment: one that tied with an earlier, later-beaten moment was
  // never due now. Their candidates are those of the loop above: the
  // catch-up state it wrote gives the same moments again.
  for (uint32_t i = ties.first_left_out(); i < count; ++i) {
    bool from_cron;
    if (CandidateOf(jobs[i], schedules[i], now, clock, local, &from_cron) != best) continue;
    if (!ties.Listed(i, IsPutOff(schedules[i], best))) PutOff(jobs[i], schedules[i], best, from_cron);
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

// The jobs the service selects from, and its schedule: what its selections
// moved, one per job of those. Only the service main's thread touches them.
const Job* service_jobs = nullptr;
uint32_t service_job_count = 0;
std::vector<JobSchedule> service_schedules;

FileTime SelectServiceJobs(FileTime now, FileTime clock, DueList* list) {
  return SelectDue(service_jobs, service_schedules.data(), service_job_count, now, clock, list);
}

}  // namespace

void StartSchedule(const Configuration& config) {
  service_jobs = config.JobTable;
  service_job_count = config.JobCount;
  service_schedules = SchedulesAsRead(config.JobTable, config.JobCount);
  NextDueTime = 0;
}

void ReloadSchedule(const Configuration& config, const std::vector<int32_t>& kept) {
  std::vector<JobSchedule> schedules = SchedulesAsRead(config.JobTable, config.JobCount);
  for (size_t i = 0; i < schedules.size() && i < kept.size(); ++i) {
    if (kept[i] >= 0 && static_cast<size_t>(kept[i]) < service_schedules.size()) {
      schedules[i] = service_schedules[static_cast<size_t>(kept[i])];
    }
  }
  service_jobs = config.JobTable;
  service_job_count = config.JobCount;
  service_schedules = std::move(schedules);
  NextDueTime = 0;
}

const std::vector<JobSchedule>& CurrentSchedules() { return service_schedules; }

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
    const FileTime due = SelectServiceJobs(now, clock, &list);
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
      !AnyCatchUpPolicy(service_jobs, service_job_count)) {
    return true;
  }
  const FileTime due = SelectServiceJobs(selected_from, clock, &list);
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
