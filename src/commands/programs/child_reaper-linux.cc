#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "base/sync.h"
#include "commands/programs/child_reaper.h"

namespace tovrin {
namespace {

struct Reaper {
  std::mutex mutex;
  std::vector<int> handed_over;  // descriptors the reaper thread has not taken yet
  int wake_fd = -1;              // tells the reaper thread to take them
  bool started = false;
};

// Never destroyed: its thread lives as long as the process.
Reaper& TheReaper() {
  static Reaper* reaper = new Reaper;
  return *reaper;
}

void ReaperMain(void*) {
  Reaper& reaper = TheReaper();
  std::vector<int> watched;
  std::vector<pollfd> fds;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(reaper.mutex);
      watched.insert(watched.end(), reaper.handed_over.begin(), reaper.handed_over.end());
      reaper.handed_over.clear();
    }
    fds.assign(1, pollfd{reaper.wake_fd, POLLIN, 0});
    for (int fd : watched) fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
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

}  // namespace

void ReapWhenEnded(int pidfd) {
  Reaper& reaper = TheReaper();
  std::lock_guard<std::mutex> hold(reaper.mutex);
  if (!reaper.started) {
    reaper.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    Thread thread;
    uint32_t id;
    if (reaper.wake_fd < 0 || !thread.Start(ReaperMain, nullptr, &id)) {
      // Nothing can watch the child: it stays a zombie until the service
      // ends, which is all that is lost.
      if (reaper.wake_fd >= 0) close(reaper.wake_fd);
      reaper.wake_fd = -1;
      close(pidfd);
      return;
    }
    thread.Close();
    reaper.started = true;
  }
  reaper.handed_over.push_back(pidfd);
  const uint64_t one = 1;
  (void)!write(reaper.wake_fd, &one, sizeof one);
}

}  // namespace tovrin
