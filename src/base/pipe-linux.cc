#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <linux/close_range.h>

#include <algorithm>
#include <vector>

#include "base/pipe.h"

namespace tovrin {

bool MakeOutputPipe(PipeEnds* ends) {
  int fds[2];
  // Both ends close at an exec: a program gets the write end only as the
  // copies that its start puts at its standard output and error.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  // Room for a burst while the reader is not scheduled, so that a program
  // that prints fast rarely waits: as much as an unprivileged pipe may
  // have; the kernel's default when even that is refused.
  fcntl(fds[1], F_SETPIPE_SZ, 1024 * 1024);
  ends->read = fds[0];
  ends->write = fds[1];
  return true;
}

int64_t ReadPipe(intptr_t read_end, void* data, size_t size) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(read_end), data, size);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

void ClosePipeEnd(intptr_t end) {
  if (end != kNoPipeEnd) close(static_cast<int>(end));
}

namespace {

// The forked drainer: system calls only, as after a fork of a threaded
// process nothing else is safe. It keeps nothing but the read ends, leaves
// the service's session (a Ctrl-C in the service's terminal is not its
// business), and may be stopped by any signal at its default.
[[noreturn]] void Drain(int* fds, size_t count) {
  setsid();
  // Known apart from the service in a process list.
  prctl(PR_SET_NAME, "halvo-drain", 0, 0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Everything else goes: between the sorted read ends, and after the last.
  unsigned from = 0;
  for (size_t i = 0; i < count; ++i) {
    const auto fd = static_cast<unsigned>(fds[i]);
    if (fd > from) syscall(SYS_close_range, from, fd - 1, 0u);
    from = fd + 1;
  }
  syscall(SYS_close_range, from, ~0u, 0u);
  pollfd polled[256];
  static char sink[65536];
  size_t open = count;
  for (size_t i = 0; i < count; ++i) polled[i] = {fds[i], POLLIN, 0};
  while (open > 0) {
    if (poll(polled, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t i = 0; i < count; ++i) {
      if (polled[i].fd < 0 || polled[i].revents == 0) continue;
      const ssize_t got = read(polled[i].fd, sink, sizeof sink);
      if (got > 0 || (got < 0 && errno == EINTR)) continue;
      close(polled[i].fd);
      polled[i].fd = -1;  // poll passes over it from now on
      --open;
    }
  }
  _exit(0);
}

}  // namespace

void KeepDrainingAfterExit(const intptr_t* read_ends, size_t count) {
  if (count == 0) return;
  // One drainer watches up to 256 pipes; more are rare enough to be left to
  // further drainers.
  for (size_t at = 0; at < count; at += 256) {
    int fds[256];
    const size_t n = std::min<size_t>(256, count - at);
    for (size_t i = 0; i < n; ++i) fds[i] = static_cast<int>(read_ends[at + i]);
    std::sort(fds, fds + n);
    // Forked twice, so that the drainer is never the service's child: it
    // outlives the service, and whoever adopts it reaps it. The first child
    // is reaped at once.
    const pid_t pid = fork();
    if (pid == 0) {
      if (fork() == 0) Drain(fds, n);
      _exit(0);
    }
    if (pid > 0) {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
}

}  // namespace tovrin
