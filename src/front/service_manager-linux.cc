/*
 * Installs, removes and controls the service by writing a systemd unit file and running systemctl
 * as a child process. The verbs first check that systemd runs the machine, then go through
 * RunAndWait, which reduces a call to whether it exited with 0. Installing is all or nothing:
 * InstallUnit undoes its earlier steps when a later one fails. Messages go to the standard
 * streams.
 */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "front/service_manager.h"
#include "front/standard_output.h"
#include "front/systemd_install.h"
#include "front/systemd_unit.h"
#include "service/systemd_notify.h"

extern char** environ;

namespace tovrin {
namespace {

constexpr char kUnitName[] = "halvoScheduler.service";

bool Systemctl(const std::vector<std::string>& args) {
  return RunAndWait(MachineSystemdPlaces().systemctl, args);
}

// Whether systemd runs this machine; the verbs need it.
bool HaveSystemd() { return SystemdIsRunning(); }

// write may take only part of the bytes or be interrupted by a signal, so it is repeated from
// where it stopped until all are written.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

SystemdPlaces MachineSystemdPlaces() {
  // The bare name "systemctl" is looked up in PATH by posix_spawnp; a path with a slash would be
  // used as it is.
  return {"/etc/systemd/system/halvoScheduler.service", "systemctl"};
}

bool RunAndWait(const std::string& program, const std::vector<std::string>& args) {
  // A SIGCHLD inherited as ignored makes the kernel reap the child itself,
  // and waitpid could never report it: the default comes back first, for
  // this process and so for the program it starts.
  struct sigaction old_action;
  if (sigaction(SIGCHLD, nullptr, &old_action) == 0 && old_action.sa_handler == SIG_IGN) {
    signal(SIGCHLD, SIG_DFL);
  }
  // argv needs writable, null-terminated strings, so the arguments are copied; the copies must
  // stay alive and unchanged while argv points into them.
  std::vector<std::string> strings = args;
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  for (std::string& a : strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A child ended by a signal has no exit status and counts as failed, like any status but 0.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool InstallUnit(const SystemdPlaces& where, const std::string& unit_text) {
  // Created only when missing: an installed service is never overwritten.
  const int fd = open(where.unit_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, unit_text);
  // close comes first in the condition so that the descriptor is closed even after a failed write;
  // its own error fails the install too.
  ok = close(fd) == 0 && ok;
  bool reloaded = false;
  bool enabled = false;
  if (ok) {
    // Set before the call, not after: a reload that reports failure may still have taken effect,
    // so the clean-up repeats it once the file is gone.
    reloaded = true;
    ok = RunAndWait(where.systemctl, {"daemon-reload"});
  }
  if (ok) {
    enabled = true;
    ok = RunAndWait(where.systemctl, {"enable", kUnitName});
  }
  if (ok) return true;
  // A unit file left behind would refuse every later install; an enable
  // that failed half-way may have left its links.
  if (enabled) RunAndWait(where.systemctl, {"disable", kUnitName});
  unlink(where.unit_path.c_str());
  if (reloaded) RunAndWait(where.systemctl, {"daemon-reload"});
  return false;
}

bool RegisterService(const Text& command_line) {
  if (!HaveSystemd()) return false;
  return InstallUnit(MachineSystemdPlaces(), SystemdUnitText(command_line));
}

bool UnregisterService() {
  const std::string unit_path = MachineSystemdPlaces().unit_path;
  if (!HaveSystemd() || access(unit_path.c_str(), F_OK) != 0) return false;
  // Does not wait for the service to end. The results of the systemctl calls are ignored, so a
  // service that is already stopped can still be removed; only deleting the unit file decides the
  // outcome.
  Systemctl({"stop", "--no-block", kUnitName});
  Systemctl({"disable", kUnitName});
  const bool removed = unlink(unit_path.c_str()) == 0;
  Systemctl({"daemon-reload"});
  return removed;
}

void ControlInstalledService(uint32_t access_asked) {
  if (!HaveSystemd()) return;
  // Both bits together (0x10 | 0x20 = 0x30) mean a restart, so this case must be tested before the
  // single ones.
  if ((access_asked & kServiceStart) && (access_asked & kServiceStop)) {
    Systemctl({"restart", kUnitName});
  } else if (access_asked & kServiceStop) {
    Systemctl({"stop", kUnitName});
  } else if (access_asked & kServiceStart) {
    Systemctl({"start", kUnitName});
  }
}

bool ReloadInstalledService(std::string* why) {
  if (!HaveSystemd()) {
    *why = "systemd does not run this machine: send SIGHUP to the service's process instead";
    return false;
  }
  if (!Systemctl({"reload", kUnitName})) {
    *why = std::string("systemctl reload ") + kUnitName + " failed (is the service installed and running?)";
    return false;
  }
  return true;
}

void ShowMessage(TextView text, MessageKind kind) {
  std::string bytes;
  // Texts shared with Windows, such as the usage, end their lines with CR LF; here only the LF is
  // kept.
  for (char c : Utf16ToUtf8(text)) {
    if (c != '\r') bytes.push_back(c);
  }
  bytes.push_back('\n');
  if (kind == MessageKind::kSuccess) {
    WriteStandardOutput(bytes);
  } else {
    WriteStandardError(bytes);
  }
}

}  // namespace tovrin
