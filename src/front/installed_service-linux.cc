#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/file.h"
#include "front/installed_service.h"
#include "front/systemd_install.h"
#include "service/systemd_notify.h"

extern char** environ;

namespace tovrin {
namespace {

// The exit code of `program` with `args`, its output dropped; -1 when it
// could not be run or did not exit.
int ExitCodeOf(const std::string& program, const std::vector<std::string>& args) {
  struct sigaction old_action;
  if (sigaction(SIGCHLD, nullptr, &old_action) == 0 && old_action.sa_handler == SIG_IGN) {
    signal(SIGCHLD, SIG_DFL);  // else the kernel reaps the child and waitpid never sees it
  }
  std::vector<std::string> strings = args;
  std::string name = program;
  std::vector<char*> argv{name.data()};
  for (std::string& a : strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

InstalledService QueryInstalledUnit(const std::vector<std::string>& unit_paths, const std::string& systemctl,
                                    bool have_systemd) {
  InstalledService service;
  for (const std::string& path : unit_paths) {
    std::string unit;
    if (!File::ReadAll(Utf8ToUtf16(path), &unit)) continue;
    service.command_line = ExecStartOfUnit(unit);
    service.source = Utf8ToUtf16(path);
    break;
  }
  if (!have_systemd) return service;  // kNotKnown: no manager to ask
  if (!service.command_line) {
    service.state = ServiceState::kNotInstalled;
    return service;
  }
  // is-active: 0 for active (and reloading), 3 for inactive or failed.
  const int code = ExitCodeOf(systemctl, {"is-active", "--quiet", "halvoScheduler.service"});
  service.state = code == 0 ? ServiceState::kRunning : code == 3 ? ServiceState::kStopped : ServiceState::kNotKnown;
  return service;
}

InstalledService QueryInstalledService() {
  return QueryInstalledUnit(
      {"/etc/systemd/system/halvoScheduler.service", "/lib/systemd/system/halvoScheduler.service"}, "systemctl",
      SystemdIsRunning());
}

}  // namespace tovrin
