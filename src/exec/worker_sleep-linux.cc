#include "base/sync.h"
#include "exec/worker_sleep.h"

namespace tovrin {

bool WaitsGiveWayTo(CutReason reason) { return reason != CutReason::kNone; }

// The stop cannot kill this thread, so it waits on the run's cancel source
// with the sleep's time as the time-out: a stopping service reaches the
// task's stop check instead of leaving the worker running behind it.
bool WorkerSleep(uint32_t ms, CancelSource* cancel) {
  if (cancel != nullptr) {
    if (cancel->cancelled()) return false;
    if (Event* event = cancel->WaitEvent()) {
      switch (event->Wait(ms)) {
        case WaitResult::kSignaled: return false;
        case WaitResult::kTimeout: return true;
        case WaitResult::kFailed: break;
      }
    }
  }
  SleepMs(ms);
  return cancel == nullptr || !cancel->cancelled();
}

}  // namespace tovrin
