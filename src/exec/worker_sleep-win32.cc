#include "base/sync.h"
#include "exec/worker_sleep.h"

namespace tovrin {

// Not cut short by the stop: the worker is terminated after the time-out.
bool WorkerSleep(uint32_t ms) {
  SleepMs(ms);
  return true;
}

}  // namespace tovrin
