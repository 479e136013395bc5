// The due timer: a manual-reset timer for one absolute UTC moment that can
// ask to wake the computer from sleep. It is a Waitable, so the service main
// waits on it together with its stop event (WaitAny). Once the moment has
// come it stays signalled until it is armed again.
//
// Windows: a waitable timer (SetWaitableTimer with an absolute due time and
// fResume). Linux: a timerfd on CLOCK_REALTIME armed with an absolute time,
// and, when waking is asked and the process may wake the system, a second
// one on CLOCK_REALTIME_ALARM for the same moment; the first to fire
// signals. Both follow a change of the clock. The Linux timer also wakes its
// waiter when the folder of the zone's file changes, so that the service
// can select again under a new zone (see SelectDueJobs); Windows adjusts
// its timers to the zone itself.
#pragma once

#include "base/sync.h"
#include "base/time.h"

namespace tovrin {

class WakeTimer : public Waitable {
 public:
  WakeTimer();
  ~WakeTimer();

  /// Arms the timer for `due` (UTC), replacing any earlier setting and
  /// clearing its signal; a moment already past signals it at once. `wake`
  /// asks the platform to wake the computer for it. False when the platform
  /// refused to arm it at all.
  bool Arm(FileTime due, bool wake);

  /// Returns the moment of the last Arm call (0 before the first one).
  FileTime armed_due() const { return armed_due_; }
  /// Returns the wake request of the last Arm call.
  bool armed_wake() const { return armed_wake_; }
  /// Whether the last Arm call with `wake` got a timer that can wake the
  /// computer (Linux: the alarm clock was allowed; Windows: always).
  bool can_wake() const { return can_wake_; }

 private:
  FileTime armed_due_ = 0;
  bool armed_wake_ = false;
  bool can_wake_ = false;
  // Linux only: the timerfd on the plain real-time clock, and the one on
  // the alarm clock once it was made; handle_ is an epoll set of both.
  intptr_t plain_ = kNoHandle;
  intptr_t alarm_ = kNoHandle;
  intptr_t zone_watch_ = kNoHandle;  // inotify on the zone's folder
  int alarm_state_ = 0;  // 0 untried, 1 usable, -1 refused
};

}  // namespace tovrin
