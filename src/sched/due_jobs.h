// The selection of the jobs due next. Over the whole job table it finds the
// earliest moment at which any job is due, lists the jobs due at that moment
// (at most 24, in table order), keeps the moment in NextDueTime and arms the
// due timer for it, waking the computer when a listed job asks for it.
//
// The jobs that find the list full are put off by 2 seconds. A job put off
// is listed at the moment it was put off to before the jobs due then by
// their own times, so that no job is put off for ever, whatever the count
// of jobs and their periods: among those put off, the ones waiting since
// the earliest moment come first, in table order. Only when more than 24
// wait for one moment are the rest put off again, still ahead of those
// that came later. What the selection moves is kept in a JobSchedule per
// job, never in the job table.
//
// Each selection counts from the previous due moment (NextDueTime), not from
// the clock: after a late timer every occurrence that passed meanwhile is
// selected in turn, each one due at once, until the selection reaches the
// future.
#pragma once

#include <cstdint>
#include <vector>

#include "base/time.h"
#include "config/configuration.h"
#include "sched/job_schedule.h"
#include "sched/wake_timer.h"

namespace tovrin {

inline constexpr uint32_t kMaxDueJobs = 24;

/// How far a job that finds the list full is put off: 2 seconds.
inline constexpr FileTime kDueListDeferral = 20'000'000;

/// The margin added to the due moment in NextDueTime: 0.5 ms.
inline constexpr FileTime kDueMargin = 5'000;

/// How late a job may be found before its catch-up policy decides: 5
/// seconds. A timer that fires within it, or a dispatch that takes that
/// long, is no miss; a computer that slept or a clock set forward is.
inline constexpr FileTime kCatchUpGrace = 5 * kTicksPerSecond;

/// The jobs due at one moment, owned by the service main.
struct DueList {
  FileTime moment = 0;              // when they are due (UTC); 0 when none
  uint32_t count = 0;               // at most kMaxDueJobs
  uint32_t jobs[kMaxDueJobs] = {};  // indexes in the job table: those put off, then the rest in table order
  bool resume = false;              // some listed job has ResumeForRun
};

/// The moment the due timer is armed for: the earliest due moment plus
/// kDueMargin; 0 before the first selection and when no job has a time.
/// Written by SelectDueJobs and the service main only.
extern FileTime NextDueTime;

/// Returns the first point of start, start + period, start + 2 period, ...
/// strictly after `now`. Needs start <= now and period > 0.
FileTime NextPeriodicTime(FileTime now, FileTime start, FileTime period);

/// The selection itself, apart from any timer: fills `*list` with the jobs of
/// `jobs[0..count)` due first after `now`, with their moment, and returns
/// that moment, or 0 when no job has a time (the list is then empty).
/// `schedules[0..count)` holds what earlier selections moved for each job,
/// and receives what this one moves: jobs that tie with a full list are put
/// off by kDueListDeferral (their start moves and they are due then). Used
/// by SelectDueJobs and by the previews of `halvo check`.
FileTime SelectDue(const Job* jobs, JobSchedule* schedules, uint32_t count, FileTime now, DueList* list);

/// The same with the clock at `clock` (not earlier than `now`): a job with
/// a catch-up policy other than all whose next moment lies more than
/// kCatchUpGrace before the clock has every moment up to the clock settled
/// by the policy (last: one run at the latest of them; none: none), which
/// its schedule keeps in `passed_over`. Jobs with the policy all are
/// selected exactly as without a clock.
FileTime SelectDue(const Job* jobs, JobSchedule* schedules, uint32_t count, FileTime now, FileTime clock,
                   DueList* list);

/// Whether some job of `jobs[0..count)` has a catch-up policy other than all.
bool AnyCatchUpPolicy(const Job* jobs, uint32_t count);

/// Starts the service's schedule afresh over the jobs of `config`, which
/// stays as it is until the next start: every job as read (nothing put off,
/// nothing passed over), and NextDueTime 0. Called once the configuration
/// is read, before the first selection.
void StartSchedule(const Configuration& config);

/// Starts the service's schedule over the jobs of `config` after a reload:
/// job i with kept[i] >= 0 (see KeptJobs) keeps what the selections moved
/// for job kept[i] of the jobs before, and so its next due moment; every
/// other job starts as read. NextDueTime becomes 0: the next selection
/// counts from the clock, as at a start.
void ReloadSchedule(const Configuration& config, const std::vector<int32_t>& kept);

/// The service's schedule, one per job it selects from, in table order.
const std::vector<JobSchedule>& CurrentSchedules();

/// With `recompute`: selects anew over the service's jobs, counting from
/// NextDueTime (or from the clock when it is 0), sets NextDueTime and arms
/// `timer` for it; with no job due, NextDueTime becomes 0 and the timer is
/// left as it was. Without `recompute`: arms `timer` again for the unchanged
/// NextDueTime and the list's resume flag (nothing when NextDueTime is 0),
/// unless the machine's zone changed since the last look: then it selects
/// anew, counting from the clock. Either way the zone is looked at first.
void SelectDueJobs(WakeTimer& timer, DueList& list, bool recompute);

/// For the service main when the timer has fired, before it dispatches
/// `list`: when the timer fired more than kCatchUpGrace after the due moment
/// and a job has a catch-up policy, the list chosen before the wait is made
/// again with the clock as it is now, so that the policies settle the passed
/// moments (a job whose moment is passed over leaves the list). Returns true
/// when `list` is to be dispatched now; false when nothing is due now: the
/// timer is then armed for NextDueTime, or NextDueTime is 0 and the list
/// empty when no job has a time left.
bool CatchUpAfterLateTimer(WakeTimer& timer, DueList& list);

}  // namespace tovrin
