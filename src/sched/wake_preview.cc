/*
 * Replays a late wake-up and words the result. WakeDispatches makes selection after selection with
 * the clock held at the wake moment, and PreviewWake sets its dispatches beside a separate count
 * of the moments that passed. The difference between the two numbers is the effect of the catch-up
 * policy.
 */
#include "sched/wake_preview.h"

#include "config/config_listing.h"
#include "sched/job_occurrences.h"
#include "sched/schedule_preview.h"

namespace tovrin {

std::vector<WakeDispatch> WakeDispatches(const std::vector<Job>& jobs, FileTime from, FileTime wake, size_t limit,
                                         FileTime* next, DueList* next_list) {
  const uint32_t count = static_cast<uint32_t>(jobs.size());
  std::vector<JobSchedule> schedules = SchedulesAsRead(jobs.data(), count);
  const bool policies = AnyCatchUpPolicy(jobs.data(), count);
  std::vector<WakeDispatch> dispatches;
  // Selections are written straight into the caller's list, so on return it belongs to the moment
  // stored in `*next`.
  DueList& list = *next_list;
  // The selection made before the wait, when nothing was late yet.
  FileTime selected_from = from;
  FileTime due = SelectDue(jobs.data(), schedules.data(), count, selected_from, from, &list);
  // A moment is dispatched only if its margin has passed by `wake` too; a later one ends the loop
  // and becomes `*next`.
  while (due != 0 && due + kDueMargin <= wake && dispatches.size() < limit) {
    // The timer fired: late beyond the grace, the list is made again.
    if (policies && due < wake - kCatchUpGrace) {
      // Made again from the same starting point, but with the clock at `wake`, so that lateness
      // can count. The new answer may be a later moment or none, hence the second test.
      due = SelectDue(jobs.data(), schedules.data(), count, selected_from, wake, &list);
      if (due == 0 || due + kDueMargin > wake) break;
    }
    for (uint32_t i = 0; i < list.count; ++i) dispatches.push_back({list.moment, list.jobs[i]});
    selected_from = due + kDueMargin;
    due = SelectDue(jobs.data(), schedules.data(), count, selected_from, wake, &list);
  }
  *next = due;
  return dispatches;
}

namespace {

// How many moments of `job` lie in (from, wake], counted as the policy all
// would run them; `limit` at most.
size_t PassedMoments(const Job& job, FileTime from, FileTime wake, size_t limit) {
  // Steps from each moment to the one after it: with moments at 10:10, 10:20, 10:30 and 10:40 and
  // a wake at 10:30, three have passed. The limit bounds the work for a short period over a long
  // sleep.
  size_t passed = 0;
  for (FileTime at = NextOccurrence(job, from); at != 0 && at != kNoTime && at <= wake && passed < limit;
       at = NextOccurrence(job, at)) {
    ++passed;
  }
  return passed;
}

}  // namespace

std::vector<Text> PreviewWake(const Configuration& config, FileTime from, FileTime wake) {
  std::vector<Job> jobs(config.JobTable, config.JobTable + config.JobCount);
  FileTime next;
  DueList next_list;
  const std::vector<WakeDispatch> dispatches =
      WakeDispatches(jobs, from, wake, kWakePreviewLimit, &next, &next_list);
  std::vector<Text> lines;
  for (uint32_t j = 0; j < config.JobCount; ++j) {
    const Job& job = config.JobTable[j];
    size_t runs = 0;
    FileTime first = 0, last = 0;
    // Dispatches are in the order they were made, so the first match gives the first run and the
    // latest match the last.
    for (const WakeDispatch& dispatch : dispatches) {
      if (dispatch.job != j) continue;
      if (runs++ == 0) first = dispatch.due;
      last = dispatch.due;
    }
    // Jobs are numbered from 1 in the text, while `dispatch.job` counts from 0.
    Text line = u"job " + DecimalText(j + 1) + u" '" + TaskNameOf(config, job.task) + u"' catchup " +
                CatchUpName(job.catchup) + u": " +
                DecimalText(static_cast<int64_t>(PassedMoments(job, from, wake, kWakePreviewLimit))) +
                u" passed, ";
    if (runs == 0) {
      line += u"no run";
    } else {
      line += DecimalText(static_cast<int64_t>(runs)) + (runs == 1 ? u" run " : u" runs ") + MomentText(first);
      if (runs > 1) line += u" .. " + MomentText(last);
    }
    lines.push_back(std::move(line));
  }
  // This test comes first because at the limit `next` is only where the replay stopped, not the
  // first moment after the wake.
  if (dispatches.size() >= kWakePreviewLimit) {
    lines.push_back(u"stopped after " + DecimalText(static_cast<int64_t>(kWakePreviewLimit)) + u" runs");
  } else if (next == 0) {
    lines.push_back(u"then no more jobs");
  } else {
    Text line = u"then " + MomentText(next);
    for (uint32_t i = 0; i < next_list.count; ++i) {
      line += u'\t';
      line += TaskNameOf(config, config.JobTable[next_list.jobs[i]].task);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace tovrin
