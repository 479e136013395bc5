#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include "base/local_time.h"
#include "sched/wake_timer.h"

namespace tovrin {
namespace {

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

// The waitable handle is an epoll set that holds the plain timer and, once
// waking was asked for, the alarm-clock timer too, both armed for the same
// moment: the alarm clock wakes a sleeping machine but fires milliseconds
// late, the plain clock fires on time; whichever comes first signals.
WakeTimer::WakeTimer() {
  auto_reset_ = false;
  plain_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  const int set = epoll_create1(EPOLL_CLOEXEC);
  epoll_event event{};
  event.events = EPOLLIN;
  if (plain_ < 0 || set < 0 ||
      epoll_ctl(set, EPOLL_CTL_ADD, static_cast<int>(plain_), &event) != 0) {
    if (set >= 0) close(set);
    return;
  }
  handle_ = set;
  // A change of the zone's file (a new /etc/localtime link, an updated
  // zone) shows as an event in its folder; Arm takes the events.
  const std::string folder = ZoneFolder();
  const int watch = folder.empty() ? -1 : inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch >= 0 &&
      (inotify_add_watch(watch, folder.c_str(),
                         IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_ATTRIB) < 0 ||
       epoll_ctl(set, EPOLL_CTL_ADD, watch, &event) != 0)) {
    close(watch);
    return;
  }
  zone_watch_ = watch < 0 ? kNoHandle : watch;
  // Local times (the log's time stamps) now follow the zone on the watch's
  // word instead of looking at its file each time.
  if (watch >= 0) ZoneWatchBegins();
}

WakeTimer::~WakeTimer() {
  if (plain_ >= 0) close(static_cast<int>(plain_));
  if (alarm_ >= 0) close(static_cast<int>(alarm_));
  if (zone_watch_ >= 0) {
    ZoneWatchEnds();
    close(static_cast<int>(zone_watch_));
  }
  if (valid()) close(static_cast<int>(handle_));
}

bool WakeTimer::Arm(FileTime due, bool wake) {
  armed_due_ = due;
  armed_wake_ = wake;
  if (!valid()) return false;
  if (zone_watch_ >= 0) {
    // The events that woke the waiter have been seen to by the selection
    // (SelectDueJobs); the next time stamp looks at the zone's file too, in
    // case the file changed again after the selection looked.
    alignas(inotify_event) char events[4096];
    bool changed = false;
    while (read(static_cast<int>(zone_watch_), events, sizeof events) > 0) changed = true;
    if (changed) ZoneFolderChanged();
  }
  const itimerspec spec = AbsoluteSpec(due);
  if (wake && alarm_state_ == 0) {
    // Only a process with the right to wake the system gets the alarm clock
    // (EPERM otherwise), and only where the kernel has one (EINVAL).
    const int fd = timerfd_create(CLOCK_REALTIME_ALARM, TFD_NONBLOCK | TFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    if (fd >= 0 && epoll_ctl(static_cast<int>(handle_), EPOLL_CTL_ADD, fd, &event) != 0) {
      close(fd);
      alarm_state_ = -1;
    } else {
      alarm_state_ = fd < 0 ? -1 : 1;
      alarm_ = fd < 0 ? kNoHandle : fd;
    }
  }
  can_wake_ = false;
  if (alarm_state_ == 1) {
    if (wake) {
      can_wake_ = SetAbsolute(alarm_, spec);
    } else {
      Disarm(alarm_);
    }
  }
  return SetAbsolute(plain_, spec);
}

}  // namespace tovrin
