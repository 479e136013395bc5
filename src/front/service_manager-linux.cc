#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "front/service_manager.h"
#include "front/standard_output.h"
#include "front/systemd_unit.h"
#include "service/systemd_notify.h"

extern char** environ;

namespace tovrin {
namespace {

constexpr char kUnitPath[] = "/etc/systemd/system/halvoScheduler.service";
constexpr char kUnitName[] = "halvoScheduler.service";

// Runs systemctl with `args` (no shell) and returns whether it exited 0.
bool Systemctl(std::vector<std::string> args) {
  std::vector<char*> argv;
  static char name[] = "systemctl";
  argv.push_back(name);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "systemctl", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether systemd runs this machine; the verbs need it.
bool HaveSystemd() { return SystemdIsRunning(); }

}  // namespace

bool RegisterService(const Text& command_line) {
  if (!HaveSystemd()) return false;
  if (access(kUnitPath, F_OK) == 0) return false;  // installed already
  {
    std::ofstream unit(kUnitPath, std::ios::binary | std::ios::trunc);
    unit << SystemdUnitText(command_line);
    if (!unit.good()) return false;
  }
  return Systemctl({"daemon-reload"}) && Systemctl({"enable", kUnitName});
}

bool UnregisterService() {
  if (!HaveSystemd() || access(kUnitPath, F_OK) != 0) return false;
  Systemctl({"stop", "--no-block", kUnitName});
  Systemctl({"disable", kUnitName});
  const bool removed = unlink(kUnitPath) == 0;
  Systemctl({"daemon-reload"});
  return removed;
}

void ControlInstalledService(uint32_t access_asked) {
  if (!HaveSystemd()) return;
  if ((access_asked & kServiceStart) && (access_asked & kServiceStop)) {
    Systemctl({"restart", kUnitName});
  } else if (access_asked & kServiceStop) {
    Systemctl({"stop", kUnitName});
  } else if (access_asked & kServiceStart) {
    Systemctl({"start", kUnitName});
  }
}

void ShowMessage(TextView text, MessageKind kind) {
  std::string bytes;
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
