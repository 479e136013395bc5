// The time limits of the runs in progress. One thread sleeps until the
// earliest limit, cuts that run off for kTimeLimit and sleeps on; with no
// run under a limit it waits without end. So an idle service has no
// wake-up for it, and a run under a limit is never looked at before its
// limit comes.
#pragma once

#include <cstdint>

#include "base/sync.h"
#include "exec/live_runs.h"
#include "exec/run.h"

namespace tovrin {

class TimeLimits {
 public:
  TimeLimits() = default;
  TimeLimits(const TimeLimits&) = delete;
  TimeLimits& operator=(const TimeLimits&) = delete;

  /// Cuts `run` off for kTimeLimit once `seconds` (1 and up) have passed
  /// from now, unless Disarm comes first. Starts the thread at the first
  /// call. False when the thread or its event cannot be made: the run then
  /// goes on without a limit.
  bool Arm(Run& run, uint32_t seconds);

  /// Forgets `run`: once this returns, the thread no longer touches it.
  void Disarm(Run& run);

  /// Ends the thread and forgets every run; for when no worker is left.
  /// The next Arm starts it again.
  void Close();

 private:
  struct Limit {
    Run* run;
    int64_t at_ms;  // on the steady clock
  };

  static void ThreadEntry(void* self);
  void Watch();

  // Never destroyed, as LiveRuns' lock: a worker left running by a stop may
  // still disarm its run while the process exits.
  Lock& lock_ = *new Lock;
  Event* wake_ = nullptr;  // auto reset: the earliest limit changed, or Close
  Thread thread_;
  Limit limits_[kMaxLiveRuns] = {};
  uint32_t count_ = 0;
  bool closing_ = false;
};

}  // namespace tovrin
