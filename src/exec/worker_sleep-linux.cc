#include "base/sync.h"
#include "exec/worker_pool.h"
#include "exec/worker_sleep.h"

namespace tovrin {

// The stop cannot kill this thread, so it waits on the TerminateEvent with
// the sleep's time as the time-out: a stopping service reaches the task's
// stop check instead of leaving the worker running behind it.
bool WorkerSleep(uint32_t ms) {
  Event* terminate = ThePool.TerminateEvent;
  if (terminate != nullptr && terminate->valid()) {
    switch (terminate->Wait(ms)) {
      case WaitResult::kSignaled: return false;
      case WaitResult::kTimeout: return true;
      case WaitResult::kFailed: break;
    }
  }
  SleepMs(ms);
  return true;
}

}  // namespace tovrin
