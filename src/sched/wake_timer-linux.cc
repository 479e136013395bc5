#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include "sched/wake_timer.h"

namespace tovrin {
namespace {

constexpr FileTime kUnixEpoch = 116'444'736'000'000'000;  // 1970-01-01 in FileTime

itimerspec AbsoluteSpec(FileTime due) {
  itimerspec spec{};
  const FileTime since_epoch = due - kUnixEpoch;
  if (since_epoch <= 0) {
    spec.it_value.tv_nsec = 1;  // long past; a zero value would disarm instead
    return spec;
  }
  spec.it_value.tv_sec = static_cast<time_t>(since_epoch / kTicksPerSecond);
  spec.it_value.tv_nsec = static_cast<long>(since_epoch % kTicksPerSecond * 100);
  return spec;
}

// Setting a timerfd also clears the expirations it had counted.
bool SetAbsolute(intptr_t fd, const itimerspec& spec) {
  return timerfd_settime(static_cast<int>(fd), TFD_TIMER_ABSTIME, &spec, nullptr) == 0;
}

void Disarm(intptr_t fd) {
  const itimerspec zero{};
  timerfd_settime(static_cast<int>(fd), 0, &zero, nullptr);
}

}  // namespace

WakeTimer::WakeTimer() {
  auto_reset_ = false;
  plain_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  handle_ = plain_ < 0 ? kNoHandle : plain_;
}

WakeTimer::~WakeTimer() {
  if (plain_ >= 0) close(static_cast<int>(plain_));
  if (alarm_ >= 0) close(static_cast<int>(alarm_));
}

bool WakeTimer::Arm(FileTime due, bool wake) {
  armed_due_ = due;
  armed_wake_ = wake;
  const itimerspec spec = AbsoluteSpec(due);
  if (wake && alarm_state_ == 0) {
    // Only a process with the right to wake the system gets the alarm clock
    // (EPERM otherwise), and only where the kernel has one (EINVAL).
    const int fd = timerfd_create(CLOCK_REALTIME_ALARM, TFD_NONBLOCK | TFD_CLOEXEC);
    alarm_state_ = fd < 0 ? -1 : 1;
    alarm_ = fd < 0 ? kNoHandle : fd;
  }
  if (wake && alarm_state_ == 1) {
    if (SetAbsolute(alarm_, spec)) {
      if (plain_ >= 0) Disarm(plain_);
      handle_ = alarm_;
      can_wake_ = true;
      return true;
    }
    // Refused when armed: keep to the plain clock from now on.
    close(static_cast<int>(alarm_));
    alarm_ = kNoHandle;
    alarm_state_ = -1;
  }
  can_wake_ = false;
  if (alarm_ >= 0) Disarm(alarm_);
  handle_ = plain_ < 0 ? kNoHandle : plain_;
  return plain_ >= 0 && SetAbsolute(plain_, spec);
}

}  // namespace tovrin
