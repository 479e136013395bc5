#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "base/sync.h"
#include "commands/programs/child_reaper.h"

namespace tovrin {
namespace {

// How often children without a descriptor are looked at, and the hand-overs
// when the wake-up descriptor could not be made.
constexpr int kLookAgainMs = 200;

struct Reaper {
  std::mutex mutex;
  std::vector<int> handed_over;       // descriptors the reaper thread has not taken yet
  std::vector<pid_t> handed_over_pids;  // children without a descriptor, likewise
  int wake_fd = -1;                   // tells the reaper thread to take them; -1 without one
  bool started = false;
};

// Never destroyed: its thread lives as long as the process.
Reaper& TheReaper() {
  static Reaper* reaper = new Reaper;
  return *reaper;
}

// Reaps `pid` if it has ended; true when it is gone.
bool ReapedOrGone(pid_t pid) {
  const pid_t got = waitpid(pid, nullptr, WNOHANG);
  return got == pid || (got < 0 && errno == ECHILD);
}

void* ReaperMain(void*) {
  Reaper& reaper = TheReaper();
  std::vector<int> watched;
  std::vector<pid_t> pids;
  std::vector<pollfd> fds;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(reaper.mutex);
      watched.insert(watched.end(), reaper.handed_over.begin(), reaper.handed_over.end());
      reaper.handed_over.clear();
      pids.insert(pids.end(), reaper.handed_over_pids.begin(), reaper.handed_over_pids.end());
      reaper.handed_over_pids.clear();
    }
    std::erase_if(pids, ReapedOrGone);
    fds.assign(1, pollfd{reaper.wake_fd, POLLIN, 0});
    for (int fd : watched) fds.push_back({fd, POLLIN, 0});
    const int timeout = pids.empty() && reaper.wake_fd >= 0 ? -1 : kLookAgainMs;
    if (poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      SleepMs(1000);  // not expected; do not spin
      continue;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      uint64_t count;
      (void)!read(reaper.wake_fd, &count, sizeof count);
    }
    std::vector<int> still;
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) {
        still.push_back(fds[i].fd);
        continue;
      }
      siginfo_t info = {};
      waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(fds[i].fd), &info, WEXITED);
      close(fds[i].fd);
    }
    watched.swap(still);
  }
}

// Starts the reaper thread at the first hand-over, under the reaper's mutex.
// A bare thread, which needs no descriptor (the pool's threads need one to
// be waited for): reaping must work when none is left.
bool StartedLocked(Reaper& reaper) {
  if (reaper.started) return true;
  reaper.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, ReaperMain, nullptr) != 0) {
    // Nothing can watch the children: they stay zombies until the service
    // ends, which is all that is lost.
    if (reaper.wake_fd >= 0) close(reaper.wake_fd);
    reaper.wake_fd = -1;
    return false;
  }
  pthread_detach(thread);
  reaper.started = true;
  return true;
}

void Wake(const Reaper& reaper) {
  if (reaper.wake_fd < 0) return;
  const uint64_t one = 1;
  (void)!write(reaper.wake_fd, &one, sizeof one);
}

}  // namespace

void ReapWhenEnded(int pidfd) {
  Reaper& reaper = TheReaper();
  std::lock_guard<std::mutex> hold(reaper.mutex);
  if (!StartedLocked(reaper)) {
    close(pidfd);
    return;
  }
  reaper.handed_over.push_back(pidfd);
  Wake(reaper);
}

void ReapPidWhenEnded(int pid) {
  Reaper& reaper = TheReaper();
  std::lock_guard<std::mutex> hold(reaper.mutex);
  if (!StartedLocked(reaper)) return;
  reaper.handed_over_pids.push_back(pid);
  Wake(reaper);
}

}  // namespace tovrin
