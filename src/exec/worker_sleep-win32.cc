#include <windows.h>

#include "base/sync.h"
#include "exec/worker_sleep.h"

namespace tovrin {

// The stop terminates a worker still busy after its time-out: its waits run
// on, as a program the stop leaves behind does.
bool WaitsGiveWayTo(CutReason reason) { return reason != CutReason::kNone && reason != CutReason::kStop; }

bool WorkerSleep(uint32_t ms, CancelSource* cancel) {
  Event* event = cancel != nullptr ? cancel->WaitEvent() : nullptr;
  if (event == nullptr) {
    SleepMs(ms);
    return cancel == nullptr || !WaitsGiveWayTo(cancel->reason());
  }
  const ULONGLONG until = ms == kInfinite ? 0 : GetTickCount64() + ms;
  for (;;) {
    uint32_t left = kInfinite;
    if (ms != kInfinite) {
      const ULONGLONG now = GetTickCount64();
      if (now >= until) return true;
      left = static_cast<uint32_t>(until - now);
    }
    if (WaitsGiveWayTo(cancel->reason())) return false;
    if (cancel->cancelled()) {
      // Set for the stop, which this wait does not give way to.
      SleepMs(left);
      return true;
    }
    const WaitResult waited = event->Wait(left);
    if (waited == WaitResult::kTimeout) return true;
    if (waited == WaitResult::kFailed) {
      SleepMs(left);
      return true;
    }
  }
}

}  // namespace tovrin
