// What a job's run that becomes due does while an earlier run of the same
// job still goes on, as the job's overlap policy says. The gate knows, per
// job under a policy other than parallel, the one run admitted and not yet
// finished, and the one run that waits for it; the worker that finishes
// the earlier run takes the waiting one over and runs it next, so that a
// queued run needs no second worker and no second dispatch.
#pragma once

#include <cstdint>
#include <vector>

#include "base/sync.h"
#include "config/configuration.h"
#include "exec/run.h"

namespace tovrin {

enum class Admission : uint8_t {
  kStart,  // dispatch it now
  kWait,   // the gate keeps it until the earlier run has finished
  kSkip,   // record it as skipped
};

class OverlapGate {
 public:
  OverlapGate() = default;
  OverlapGate(const OverlapGate&) = delete;
  OverlapGate& operator=(const OverlapGate&) = delete;

  /// Decides for `run`, due for its job under `policy`; called by the
  /// service thread only. Under replace the earlier run is cut off for
  /// kReplaced here; a run that waited and gives its place to `run` is put
  /// in `*displaced` (null else), for the caller to record as skipped.
  Admission Admit(Run& run, Overlap policy, Run** displaced);

  /// `run` is finished with (ended, or never begun): the run that waited
  /// for it, which is its job's run from now on and which the caller runs
  /// next, or null.
  Run* Finished(const Run& run);

  /// Takes out one run that waits, or null when none does; for the stop,
  /// which records them as not started.
  Run* TakeWaiting();

  /// Records `run`, which never began, as `ending` and deletes it; and so
  /// each run that waited for it in turn.
  void Drop(Run* run, RunEnding ending);

 private:
  struct Entry {
    JobKey key;     // the job's key; empty when its runs bring none
    JobNumber job;  // 0 when they bring a key
    Run* running;  // admitted and not finished; null when none
    Run* waiting;  // to run once `running` has finished; null when none
  };

  // Never destroyed: a worker left running by a stop may still finish its
  // run while the process exits.
  Lock& lock_ = *new Lock;
  // One entry per job that has had a run under a policy; grown by the
  // service thread only, under the lock.
  std::vector<Entry>& entries_ = *new std::vector<Entry>;
};

}  // namespace tovrin
