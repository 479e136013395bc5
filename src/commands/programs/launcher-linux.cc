#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <linux/close_range.h>
extern "C" {
#include <sys/pidfd.h>
}

#include <string>
#include <vector>

#include "base/sync.h"
#include "base/text.h"
#include "commands/programs/account_environment.h"
#include "commands/programs/child_reaper.h"
#include "commands/programs/command_line_split.h"
#include "commands/programs/pam_check.h"
#include "commands/programs/launcher.h"
#include "exec/worker_sleep.h"

extern char** environ;

namespace tovrin {
namespace {

// A program's argument vector as exec takes it; the strings live here.
struct Arguments {
  std::vector<std::string> strings;
  std::vector<char*> pointers;
  explicit Arguments(const std::vector<Text>& tokens) {
    for (const Text& token : tokens) strings.push_back(Utf16ToUtf8(token));
    Point();
  }
  explicit Arguments(std::vector<std::string> from) : strings(std::move(from)) { Point(); }
  void Point() {
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
};

// A text that is wiped before its memory goes back.
struct Secret {
  std::string text;
  ~Secret() {
    if (!text.empty()) explicit_bzero(text.data(), text.size());
  }
};

// The service's worker threads block its stop signals, and the service
// ignores SIGHUP and SIGPIPE; a program must not inherit any of that, or it
// could not be stopped or hung up the usual way. The C library keeps the
// signals just below the real-time range for itself: sigfillset leaves them
// out, and its spawn then starts them ignored in the program. Their bits are
// set directly, so that they start at their default as well.
void SignalDefaults(sigset_t* all) {
  sigfillset(all);
  sigdelset(all, SIGKILL);
  sigdelset(all, SIGSTOP);
  constexpr size_t kBitsPerWord = 8 * sizeof(unsigned long);
  auto* words = reinterpret_cast<unsigned long*>(all);
  for (int signal = 32; signal < SIGRTMIN; ++signal) {
    const auto bit = static_cast<size_t>(signal - 1);
    words[bit / kBitsPerWord] |= 1ul << (bit % kBitsPerWord);
  }
}

std::vector<std::string> ServiceEnvironment() {
  std::vector<std::string> service;
  for (char** entry = environ; *entry != nullptr; ++entry) service.emplace_back(*entry);
  return service;
}

// Starts the program under the service's own account; the pid, or 0. It gets
// standard input, output and error and no other descriptor (whatever the
// service inherited, or a library opened in another thread without
// close-on-exec), and a session of its own, away from the service's
// terminal and its Ctrl-C.
// The dup2 actions that give the program the request's own streams; 0 or
// an error number.
int AddStreams(posix_spawn_file_actions_t* actions, const LaunchStreams& streams) {
  const intptr_t given[3] = {streams.input, streams.output, streams.error};
  for (int target = 0; target < 3; ++target) {
    if (given[target] == kInheritStream) continue;
    const int error = posix_spawn_file_actions_adddup2(actions, static_cast<int>(given[target]), target);
    if (error != 0) return error;
  }
  return 0;
}

pid_t SpawnAsService(Arguments& arguments, const LaunchStreams& streams, const std::vector<Text>* variables) {
  Arguments environment(ProgramEnvironment(ServiceEnvironment(), variables));
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return 0;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attributes);
    return 0;
  }
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  SignalDefaults(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int error = AddStreams(&actions, streams);
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (error == 0) {
    error = posix_spawnp(&pid, arguments.pointers[0], &actions, &attributes, arguments.pointers.data(),
                         environment.pointers.data());
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? pid : 0;
}

// What the child of SpawnAsUser needs, all made before the fork: after it,
// the child may only make system calls.
struct UserStart {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
  std::vector<std::string> candidates;  // the program's paths to try, in order
  std::vector<std::string> environment;
  int null_input = -1;  // /dev/null, to stand in for the service's terminal
};

bool LookUpUser(const std::string& name, UserStart* start, AccountNames* names) {
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  while (getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr) return false;
  start->uid = entry.pw_uid;
  start->gid = entry.pw_gid;
  names->user = entry.pw_name;
  names->home = entry.pw_dir != nullptr ? entry.pw_dir : "";
  names->shell = entry.pw_shell != nullptr && entry.pw_shell[0] != '\0' ? entry.pw_shell : "/bin/sh";
  int count = 32;
  for (;;) {
    start->groups.resize(static_cast<size_t>(count));
    int got = count;
    if (getgrouplist(entry.pw_name, entry.pw_gid, start->groups.data(), &got) >= 0) {
      start->groups.resize(static_cast<size_t>(got));
      return true;
    }
    if (got <= count) return false;
    count = got;
  }
}

// Marks every descriptor from 3 on close-on-exec, the report pipe among
// them: the program keeps only its standard input, output and error.
void CloseOnExecFromThree() {
  if (syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  // A kernel without close_range: one at a time, up to the limit.
  rlimit limit;
  const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? limit.rlim_cur
                          : 65536;
  for (rlim_t fd = 3; fd < last; ++fd) fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

// Runs in the forked child: a session of its own, every signal at its
// default, the user's groups, the credentials PAM establishes, then the
// user's ids, and the exec; reports an error number through `report` when
// it cannot. pam_setcred runs here, in a copy of a threaded process, so that
// what modules change (groups, above all) is the program's and never the
// service's; the C library keeps its allocator and name services usable
// after a fork, and a module that crashes takes only this child with it.
[[noreturn]] void BecomeUserAndExec(const UserStart& start, PamLogon& logon, char* const* argv, char* const* envp,
                                    const LaunchStreams& streams, int report) {
  setsid();
  // What root types into the service's terminal is not another user's to
  // read; dup2 leaves the copy open across the exec.
  if (start.null_input >= 0) dup2(start.null_input, STDIN_FILENO);
  // The request's streams first, while nothing else has moved; a stream the
  // service could not lend fails the start.
  const intptr_t given[3] = {streams.input, streams.output, streams.error};
  for (int target = 0; target < 3; ++target) {
    if (given[target] == kInheritStream || given[target] == target) continue;
    if (dup2(static_cast<int>(given[target]), target) < 0) {
      const int error = errno;
      (void)!write(report, &error, sizeof error);
      _exit(127);
    }
  }
  struct sigaction defaults = {};
  defaults.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int error = 0;
  if (setgroups(start.groups.size(), start.groups.data()) != 0) {
    error = errno;
  } else if (!logon.EstablishCredentials()) {
    error = EACCES;
  } else if (setgid(start.gid) != 0 || setuid(start.uid) != 0) {
    error = errno;
  } else {
    // The C library refuses the signals it reserves for itself, and an
    // ignored one would stay ignored across the exec. Reset only now: it
    // uses one of them to switch the ids of every thread, and a thread that
    // a sanitizer's runtime starts in this child would die of it by default.
    struct {
      void (*handler)(int);
      unsigned long flags;
      void (*restorer)();
      uint64_t mask;
    } kernel_default = {SIG_DFL, 0, nullptr, 0};
    for (int signal = 32; signal < SIGRTMIN; ++signal) {
      syscall(SYS_rt_sigaction, signal, &kernel_default, nullptr, sizeof kernel_default.mask);
    }
    // Last, so that what the PAM modules opened goes as well.
    CloseOnExecFromThree();
    // As an exec along PATH: a folder without the program, or one this user
    // may not enter, is passed over; a refusal is told rather than a miss.
    error = ENOENT;
    bool refused = false;
    for (const std::string& path : start.candidates) {
      execve(path.c_str(), argv, envp);
      if (errno == EACCES) {
        refused = true;
      } else if (errno != ENOENT && errno != ENOTDIR && errno != ESTALE && errno != ENAMETOOLONG &&
                 errno != ELOOP) {
        error = errno;
        break;
      }
    }
    if (error == ENOENT && refused) error = EACCES;
  }
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

// Checks the password, then starts the program as the user; the pid, or 0.
// Without a password a service that runs as root starts it as cron does:
// the account must exist and PAM's account check must allow it, and nobody
// is asked to authenticate. The configuration that names the account is
// root's own file.
pid_t SpawnAsUser(Arguments& arguments, const LaunchAccount& account, const LaunchStreams& streams,
                  const std::vector<Text>* variables) {
  const std::string user = Utf16ToUtf8(account.user);
  PamLogon logon;
  if (account.password == nullptr && geteuid() == 0) {
    if (!logon.CheckAccount(user)) return 0;
  } else {
    Secret password;
    if (account.password != nullptr) password.text = Utf16ToUtf8(account.password);
    if (!logon.Check(user, password.text)) return 0;
  }
  UserStart start;
  AccountNames names;
  if (!LookUpUser(user, &start, &names)) return 0;
  start.candidates = ProgramSearchPaths(arguments.strings[0], getenv("PATH"));
  Arguments environment(AccountEnvironment(ServiceEnvironment(), names, variables));

  // Under systemd standard input is /dev/null already; in a terminal, the
  // program gets that instead.
  if (isatty(STDIN_FILENO)) start.null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  struct NullInput {
    int fd;
    ~NullInput() {
      if (fd >= 0) close(fd);
    }
  } null_input{start.null_input};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 0;
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    BecomeUserAndExec(start, logon, arguments.pointers.data(), environment.pointers.data(), streams, report[1]);
  }
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return 0;
  }
  // The write end closes at the exec: nothing to read means it succeeded.
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  // The program has what it was given; what the modules keep of the
  // credentials outside it goes now.
  logon.DeleteCredentials();
  if (got == 0) return pid;
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return 0;
}

// The exit code as result shows it: the program's own, or 128 plus the
// number of the signal that ended it, as shells report it.
uint32_t ExitCodeOf(const siginfo_t& info) {
  const auto status = static_cast<uint32_t>(info.si_status);
  return info.si_code == CLD_EXITED ? status : 128 + status;
}

// The run's cancel source as a descriptor to poll, or -1 when it has none.
int CancelDescriptor(CancelSource* cancel) {
  Event* event = cancel != nullptr ? cancel->WaitEvent() : nullptr;
  return event != nullptr ? static_cast<int>(event->native_handle()) : -1;
}

bool CutNow(const CancelSource* cancel) { return cancel != nullptr && WaitsGiveWayTo(cancel->reason()); }

// Ends the program of a cut run and all it started: each program has a
// session, and so a process group, of its own. SIGTERM first, SIGKILL once
// the grace is over.
void EndProgramTree(pid_t pid, int pidfd) {
  constexpr int kGraceMs = 10'000;
  kill(-pid, SIGTERM);
  pollfd ended = {pidfd, POLLIN, 0};
  while (poll(&ended, 1, kGraceMs) < 0 && errno == EINTR) {
  }
  // The group outlives its leader when a child of the program goes on.
  kill(-pid, SIGKILL);
}

// Waits until the child behind `pidfd` ends, or until the run is cut off:
// a thread cannot be ended from outside here, so the wait must give way to
// the cut, and the program then runs on unwatched by the task, unless the
// request asks for it to be ended.
LaunchOutcome WaitForEnd(pid_t pid, int pidfd, const LaunchRequest& request) {
  LaunchOutcome outcome;
  pollfd fds[2] = {{pidfd, POLLIN, 0}, {CancelDescriptor(request.cancel), POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      outcome.status = LaunchStatus::kWaitFailed;
      ReapWhenEnded(pidfd);
      return outcome;
    }
    if (fds[0].revents != 0) break;
    if ((fds[1].revents & POLLIN) != 0 && CutNow(request.cancel)) {
      outcome.status = LaunchStatus::kCutShort;
      if (CutEndsProgram(request)) EndProgramTree(pid, pidfd);
      ReapWhenEnded(pidfd);
      return outcome;
    }
  }
  siginfo_t info = {};
  if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED) == 0) {
    outcome.status = LaunchStatus::kDone;
    outcome.exit_code = ExitCodeOf(info);
  } else {
    outcome.status = LaunchStatus::kWaitFailed;
  }
  close(pidfd);
  return outcome;
}

// The wait of WaitForEnd for a child that has no process descriptor: it
// looks at the child at a short interval, and gives way to the run's cut as
// the other does.
LaunchOutcome WaitForEndByPid(pid_t pid, const LaunchRequest& request) {
  constexpr int kLookAgainMs = 50;
  LaunchOutcome outcome;
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      outcome.status = LaunchStatus::kDone;
      outcome.exit_code = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status))
                                            : 128 + static_cast<uint32_t>(WTERMSIG(status));
      return outcome;
    }
    if (got < 0 && errno != EINTR) {
      outcome.status = LaunchStatus::kWaitFailed;
      return outcome;
    }
    Event* cut = request.cancel != nullptr ? request.cancel->WaitEvent() : nullptr;
    if (cut != nullptr) {
      cut->Wait(kLookAgainMs);
    } else {
      SleepMs(kLookAgainMs);
    }
    if (CutNow(request.cancel)) {
      outcome.status = LaunchStatus::kCutShort;
      if (CutEndsProgram(request)) {
        kill(-pid, SIGTERM);
        for (int waited = 0; waited < 10'000 && waitpid(pid, nullptr, WNOHANG) == 0; waited += kLookAgainMs) {
          SleepMs(kLookAgainMs);
        }
        kill(-pid, SIGKILL);
      }
      ReapPidWhenEnded(pid);
      return outcome;
    }
  }
}

class LinuxProcessLauncher : public ProcessLauncher {
 public:
  LaunchOutcome Launch(const LaunchRequest& request) override {
    LaunchOutcome outcome;
    Arguments arguments(SplitCommandLine(request.command_line));
    const pid_t pid = request.account.user != nullptr
                          ? SpawnAsUser(arguments, request.account, request.streams, request.variables)
                          : SpawnAsService(arguments, request.streams, request.variables);
    if (pid <= 0) {
      outcome.status = LaunchStatus::kNotStarted;
      return outcome;
    }
    const int pidfd = pidfd_open(pid, 0);
    if (request.mode == WaitClose) {
      return pidfd >= 0 ? WaitForEnd(pid, pidfd, request) : WaitForEndByPid(pid, request);
    }
    // Nothing tells when a program is ready for input here: being started
    // is all WaitInputIdle can wait for.
    if (pidfd >= 0) {
      ReapWhenEnded(pidfd);
    } else {
      ReapPidWhenEnded(pid);
    }
    outcome.status = LaunchStatus::kDone;
    return outcome;
  }
};

}  // namespace

ProcessLauncher& PlatformProcessLauncher() {
  static LinuxProcessLauncher launcher;
  return launcher;
}

}  // namespace tovrin
