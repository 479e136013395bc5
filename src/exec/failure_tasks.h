// Failure tasks: when a run of a job that names one (`onfailure`) does not
// succeed, a run of that task is made, told what happened, and queued by
// whichever thread ended the failed run; the service thread dispatches it
// as any run, so that it needs a worker of its own and never waits for one.
// A failure task's own run never calls one.
#pragma once

#include <cstdint>
#include <vector>

#include "base/sync.h"
#include "history/run_record.h"

namespace tovrin {

struct Run;

/// The failure task of the job whose run `run` is, as an index in its
/// configuration's tasks; kNoFailureTask for any other run.
int32_t FailureTaskOf(const Run& run);

class FailureTasks {
 public:
  FailureTasks() = default;
  FailureTasks(const FailureTasks&) = delete;
  FailureTasks& operator=(const FailureTasks&) = delete;

  /// Queues a run of task `task` for `failed`, a job's run whose record is
  /// `record`, and sets the pool's FailureEvent; from any thread. Without
  /// that event (no pool open) the run is recorded as not started at once.
  void Queue(const Run& failed, int32_t task, const RunRecord& record);

  /// Dispatches every run queued so far; the service thread only.
  void DispatchQueued();

  /// Records every run queued so far as not started; for the stop, once no
  /// worker is left to take them.
  void DropQueued();

 private:
  std::vector<Run*> TakeQueued();

  // Never destroyed: a worker left running by a stop may still end a run
  // while the process exits.
  Lock& lock_ = *new Lock;
  std::vector<Run*>& queued_ = *new std::vector<Run*>;
};

}  // namespace tovrin
