#include <windows.h>

#include "sched/wake_timer.h"

namespace tovrin {
namespace {

// SetWaitableTimer succeeds with this last error when the machine cannot be
// woken for the timer: it is armed all the same and fires on time.
constexpr DWORD kResumeIgnored = 722;

HANDLE Native(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

WakeTimer::WakeTimer() {
  auto_reset_ = false;
  HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
  handle_ = timer == nullptr ? kNoHandle : reinterpret_cast<intptr_t>(timer);
}

WakeTimer::~WakeTimer() {
  if (valid()) CloseHandle(Native(handle_));
}

bool WakeTimer::Arm(FileTime due, bool wake) {
  armed_due_ = due;
  armed_wake_ = wake;
  can_wake_ = false;
  if (!valid()) return false;
  // A positive due time is an absolute UTC FILETIME; a moment long past
  // still has to be positive to be taken as one.
  LARGE_INTEGER at;
  at.QuadPart = due > 0 ? due : 1;
  SetLastError(0);
  if (SetWaitableTimer(Native(handle_), &at, 0, nullptr, nullptr, wake ? TRUE : FALSE) == 0) {
    return false;
  }
  can_wake_ = wake && GetLastError() != kResumeIgnored;
  return true;
}

}  // namespace tovrin
