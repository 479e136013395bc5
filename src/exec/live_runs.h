// The runs in progress, whether or not a history is kept: what the stop
// cuts off and gives up on, and what the settings that look at a job's
// running runs ask. A run is in it from the moment its worker begins it to
// the moment the worker is done with it.
#pragma once

#include <cstdint>

#include "base/sync.h"
#include "exec/run.h"

namespace tovrin {

/// One run per worker at most: the pool's limit.
inline constexpr uint32_t kMaxLiveRuns = 32;

class LiveRuns {
 public:
  LiveRuns() = default;
  LiveRuns(const LiveRuns&) = delete;
  LiveRuns& operator=(const LiveRuns&) = delete;

  /// Adds `run`, begun by the calling worker. While a stop is under way it
  /// is cut off at once, as the ones before it were.
  void Add(Run& run);

  /// Takes `run` out; after this nobody but its worker touches it.
  void Remove(Run& run);

  /// Cuts off every run in progress, and those added until Resume, for
  /// `reason` (the stop).
  void CancelAll(CutReason reason);

  /// Ends what CancelAll began: runs added from now on run normally.
  void Resume();

  /// Records the run of worker `thread_id` as given up by the stop (once);
  /// nothing when that worker has no run in progress.
  void GiveUp(uint32_t thread_id);

  /// Takes out the run of worker `thread_id`, which was terminated in it.
  void Forget(uint32_t thread_id);

  /// The number of runs in progress of job `job`.
  uint32_t CountOfJob(JobNumber job);

 private:
  // Never destroyed: a worker the stop gave up on may still end its run,
  // and take this lock, while the process exits.
  // The list is a plain array for the same reason.
  Lock& lock_ = *new Lock;
  Run* runs_[kMaxLiveRuns] = {};
  uint32_t count_ = 0;
  CutReason cancel_all_ = CutReason::kNone;
};

}  // namespace tovrin
