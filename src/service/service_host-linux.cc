// On Linux "srv" runs the service in the foreground: ServiceMain on a thread
// of its own, while the main thread turns SIGTERM and SIGINT into the stop
// control and SIGHUP into the reload, and waits for the service to end. SIGPIPE is
// ignored: programs that tasks start must get the default back. SIGCHLD is
// set to its default, whatever the service was started with.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "base/sync.h"
#include "service/service_host.h"
#include "service/service_main.h"
#include "service/systemd_notify.h"

namespace tovrin {
namespace {

std::atomic<bool> start_failed{false};

struct ServiceRun {
  Event ended{Event::Mode::kManualReset, false};
};

void RunService(void* raw) {
  ServiceMain();
  static_cast<ServiceRun*>(raw)->ended.Set();
}

}  // namespace

void ReportServiceStartFailed(const char* what) {
  const std::string line = std::string("halvo: the service cannot start: cannot ") + what + ": " + strerror(errno) + "\n";
  start_failed = true;
  ssize_t n;
  do {
    n = write(STDERR_FILENO, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
}

int ServiceExitCode() { return start_failed ? 1 : 0; }

bool RunServiceDispatcher() {
  // A log on a pipe whose reader has gone must not end the service: the
  // write fails, and a failed write is ignored like any other.
  signal(SIGPIPE, SIG_IGN);
  // Inherited as ignored, it would have the kernel reap every program the
  // moment it ends: a wait would find no exit code, and the pid could be
  // reused while the service still holds it.
  signal(SIGCHLD, SIG_DFL);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  // Blocked before any thread exists, so every thread inherits the mask and
  // the signals arrive only through the signalfd below.
  if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
    ReportServiceStartFailed("block its signals");
    return false;
  }
  const int signal_fd = signalfd(-1, &signals, SFD_CLOEXEC);
  if (signal_fd < 0) {
    ReportServiceStartFailed("watch its signals");
    return false;
  }

  ServiceRun run;
  Thread service;
  uint32_t id;
  if (!run.ended.valid() || !service.Start(RunService, &run, &id)) {
    ReportServiceStartFailed("start its thread");
    close(signal_fd);
    return false;
  }
  pollfd fds[2] = {{static_cast<int>(run.ended.native_handle()), POLLIN, 0},
                   {signal_fd, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & POLLIN) break;
    if (fds[1].revents & POLLIN) {
      signalfd_siginfo info;
      if (read(signal_fd, &info, sizeof info) != sizeof info) continue;
      if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT) {
        ServiceControlHandler(kControlStop);
      } else if (info.ssi_signo == SIGHUP) {
        ServiceControlHandler(kControlParamChange);
      }
    }
  }
  Thread* threads[1] = {&service};
  Thread::WaitAll(threads, 1, kInfinite);
  service.Close();
  close(signal_fd);
  return true;
}

bool RegisterServiceControlHandler() { return true; }

void ReportServiceStatus(uint32_t state) {
  // Nothing is sent unless systemd gave the process NOTIFY_SOCKET.
  if (state == kServiceRunning) {
    NotifySystemd("READY=1");
  } else if (state == kServiceStopPending) {
    NotifySystemd("STOPPING=1");
  }
}

}  // namespace tovrin
