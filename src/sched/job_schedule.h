// What the selection keeps per job beside its definition: the times it
// moves. The job table holds each job as read and is never written after
// reading; the selection works on an array of these, parallel to the table
// (index i belongs to job i), so that a job's identity (its task and its
// times as read) stays the same however often it is put off.
#pragma once

#include <cstdint>
#include <vector>

#include "base/time.h"
#include "config/configuration.h"

namespace tovrin {

struct JobSchedule {
  // The start that the job's periodic grid counts from: its start as read,
  // 2 seconds later for each time it found the due list full (a job timed
  // by its cron specification alone gets the moment it was put off to).
  FileTime start = 0;
  // The moment the latest deferral put the job off to; 0 when it was never
  // put off. While it lies ahead the job is due then, and is listed there
  // before the jobs due by their own times.
  FileTime deferred_to = 0;
  // While the job is put off: the moment it was first due and not listed.
  // A job put off again keeps it, so that those waiting longest come first.
  FileTime waiting_since = 0;
  // Under a catch-up policy: the occurrences at or before this moment are
  // passed over (collapsed or skipped); 0 when none.
  FileTime passed_over = 0;
};

/// Returns the schedule of `job` as read: nothing moved, nothing passed over.
inline JobSchedule ScheduleAsRead(const Job& job) {
  JobSchedule schedule;
  schedule.start = job.start;
  return schedule;
}

/// Returns the schedules of `jobs[0..count)` as read, in table order.
inline std::vector<JobSchedule> SchedulesAsRead(const Job* jobs, uint32_t count) {
  std::vector<JobSchedule> schedules;
  schedules.reserve(count);
  for (uint32_t i = 0; i < count; ++i) schedules.push_back(ScheduleAsRead(jobs[i]));
  return schedules;
}

}  // namespace tovrin
