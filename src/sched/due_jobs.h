// The selection of the jobs due next. Over the whole job table it finds the
// earliest moment at which any job is due, lists the jobs due at that moment
// (at most 24, in table order), keeps the moment in NextDueTime and arms the
// due timer for it, waking the computer when a listed job asks for it.
//
// Each selection counts from the previous due moment (NextDueTime), not from
// the clock: after a late timer every occurrence that passed meanwhile is
// selected in turn, each one due at once, until the selection reaches the
// future.
#pragma once

#include <cstdint>

#include "base/time.h"
#include "config/configuration.h"
#include "sched/wake_timer.h"

namespace tovrin {

inline constexpr uint32_t kMaxDueJobs = 24;

/// How far a job that finds the list full is put off: 2 seconds.
inline constexpr FileTime kDueListDeferral = 20'000'000;

/// The margin added to the due moment in NextDueTime: 0.5 ms.
inline constexpr FileTime kDueMargin = 5'000;

/// The jobs due at one moment, owned by the service main.
struct DueList {
  uint32_t count = 0;               // at most kMaxDueJobs
  uint32_t jobs[kMaxDueJobs] = {};  // indexes in the job table, in table order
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
/// `jobs[0..count)` due first after `now` and returns that moment, or 0 when
/// no job has a time (the list is then empty). Jobs that tie with a full
/// list are put off by kDueListDeferral (their start is moved). Used by
/// SelectDueJobs and by the schedule preview.
FileTime SelectDue(Job* jobs, uint32_t count, FileTime now, DueList* list);

/// With `recompute`: selects anew over TheConfiguration's jobs, counting from
/// NextDueTime (or from the clock when it is 0), sets NextDueTime and arms
/// `timer` for it; with no job due, NextDueTime becomes 0 and the timer is
/// left as it was. Without `recompute`: arms `timer` again for the unchanged
/// NextDueTime and the list's resume flag (nothing when NextDueTime is 0),
/// unless the machine's zone changed since the last look: then it selects
/// anew, counting from the clock. Either way the zone is looked at first.
void SelectDueJobs(WakeTimer& timer, DueList& list, bool recompute);

}  // namespace tovrin
