// What the Linux launcher adds: signals, the pool's stop, reaping, and
// programs started under another account.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/testing.h"
#include "commands/programs/launcher_testing.h"
#include "commands/programs/helper_program_testing.h"
#include "commands/programs/pam_check.h"
#include "commands/programs/run_program.h"
#include "exec/exec_testing.h"
#include "exec/worker_pool.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

class LinuxLauncherTest : public HelperProgramTest {};

TEST_F(LinuxLauncherTest, ExitCodesAndSignalsAsResults) {
  struct Case {
    const char16_t* arguments;
    uint32_t result;
  } cases[] = {
      {u"exit -1", 255},      // an exit status has eight bits here
      {u"signal 9", 128 + 9}, // ended by a signal: 128 plus its number
      // The service's threads block its stop signals and it ignores SIGHUP;
      // a program it starts must not inherit that.
      {u"signal 15", 128 + 15},
      {u"signal 1", 128 + 1},
  };
  sigset_t stop_signals, saved;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, &saved);
  struct sigaction ignore = {}, saved_hup;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &saved_hup);
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.arguments));
    const TaskContext context = Run(c.arguments, WaitClose);
    EXPECT_EQ(context.errorlevel, 0u);
    EXPECT_EQ(context.result, c.result);
  }
  sigaction(SIGHUP, &saved_hup, nullptr);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

TEST_F(LinuxLauncherTest, WaitingForInputIdleSucceedsOnceStarted) {
  const TaskContext context = Run(u"sleep 300 marker " + Quoted(Path("done")), WaitInputIdle);
  EXPECT_EQ(context.errorlevel, 0u);
  EXPECT_FALSE(Exists("done"));
  WaitUntil([&] { return Exists("done"); });
}

// Every child of this process, zombies included.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    const size_t close = text.rfind(')');
    char state;
    int parent;
    if (close == std::string::npos || sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    if (parent == getpid()) children.push_back(atoi(entry->d_name));
  }
  closedir(proc);
  return children;
}

TEST_F(LinuxLauncherTest, AProgramNobodyWaitsForIsReapedWhenItEnds) {
  for (WaitMode mode : {WaitNone, WaitInputIdle}) {
    const TaskContext context = Run(u"exit 4", mode);
    EXPECT_EQ(context.errorlevel, 0u);
  }
  WaitUntil([] { return Children().empty(); });
}

// Polls `done` for at most ten seconds; whether it came true.
template <typename Condition>
bool Eventually(Condition done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    SleepMs(10);
  }
  return true;
}

// While it lives, no descriptor can be opened in this process: the limit is
// lowered and every free number below it taken.
class NoDescriptorsLeft {
 public:
  NoDescriptorsLeft() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur = 256;
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
  }
  ~NoDescriptorsLeft() {
    for (int fd : taken_) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  rlimit saved_;
  std::vector<int> taken_;
};

TEST_F(LinuxLauncherTest, WithoutProcessDescriptorsProgramsAreStillWaitedForAndReaped) {
  // Once first, before the descriptors run out: the checks of the
  // sanitizer builds need one the first time they meet a type.
  EXPECT_EQ(Run(u"exit 0", WaitClose).errorlevel, 0u);
  uint32_t result = 0;
  {
    NoDescriptorsLeft none;
    for (WaitMode mode : {WaitNone, WaitInputIdle, WaitNone}) {
      EXPECT_EQ(Run(u"exit 4", mode).errorlevel, 0u);
    }
    const TaskContext waited = Run(u"exit 3", WaitClose);
    EXPECT_EQ(waited.errorlevel, 0u);
    result = waited.result;
  }
  EXPECT_EQ(result, 3u);
  EXPECT_TRUE(Eventually([] { return Children().empty(); })) << Children().size() << " left";
}

TEST_F(LinuxLauncherTest, TheStopEndsTheWaitAndTheProgramRunsOn) {
  std::thread stopper([&] {
    WaitUntil([&] { return Exists("started"); });
    cancel_.Cancel(CutReason::kStop);
  });
  const TaskContext context =
      Run(u"marker " + Quoted(Path("started")) + u" sleep 1000 marker " + Quoted(Path("done")), WaitClose);
  stopper.join();
  EXPECT_FALSE(Exists("done"));
  EXPECT_EQ(context.errorlevel, 1u);
  EXPECT_TRUE(log_.Entries().empty());
  WaitUntil([&] { return Exists("done"); });
  WaitUntil([] { return Children().empty(); });
}

// A cut that is the run's own ends the program it waits for: a program that
// would run on for ten minutes is gone, and reaped, at once.
class OwnCutTest : public LinuxLauncherTest, public ::testing::WithParamInterface<CutReason> {};

TEST_P(OwnCutTest, EndsTheProgramItWaitsFor) {
  std::thread cutter([&] {
    WaitUntil([&] { return Exists("started"); });
    cancel_.Cancel(GetParam());
  });
  const TaskContext context =
      Run(u"marker " + Quoted(Path("started")) + u" sleep 600000 marker " + Quoted(Path("done")), WaitClose);
  cutter.join();
  EXPECT_EQ(context.errorlevel, 1u);
  EXPECT_TRUE(log_.Entries().empty());
  WaitUntil([] { return Children().empty(); });
  EXPECT_FALSE(Exists("done"));
}

INSTANTIATE_TEST_SUITE_P(TimeLimitAndNewerRun, OwnCutTest,
                         ::testing::Values(CutReason::kTimeLimit, CutReason::kReplaced));

Text ModulePath() {
  const Text helper = HelperPath();
  return helper.substr(0, helper.rfind(u'/') + 1) + u"halvo_test_pam.so";
}

class AccountTest : public LinuxLauncherTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "starting a program as another user needs root";
    std::filesystem::create_directories(dir_.path() / "pam");
    chmod(dir_.path().c_str(), 0777);  // the helper writes here as nobody
    SetPamConfigFolder((dir_.path() / "pam").string());
  }
  void TearDown() override { SetPamConfigFolder(""); }
  void Allow(const std::string& module) {
    std::ofstream(dir_.path() / "pam" / "halvo") << "auth required " << module << "\naccount required "
                                                 << module << "\n";
  }
  // The test module, with `arguments` (see its file).
  std::string TestModule(const std::string& arguments) { return Utf16ToUtf8(ModulePath()) + " " + arguments; }
  std::string Identity() { return ReadBytes(dir_.path() / "identity"); }
};

TEST_F(AccountTest, AnAllowedUserRunsTheProgramWithItsIdsAndNames) {
  Allow("pam_permit.so");
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const TaskContext context = Run(u"identity " + Quoted(Path("identity")) + u" exit 5", WaitClose, false, u"nobody", u"pw");
  EXPECT_EQ(context.errorlevel, 0u);
  EXPECT_EQ(context.result, 5u);
  const std::string identity = Identity();
  EXPECT_NE(identity.find("uid=" + std::to_string(nobody->pw_uid) + "\n"), std::string::npos) << identity;
  EXPECT_NE(identity.find("gid=" + std::to_string(nobody->pw_gid) + "\n"), std::string::npos) << identity;
  EXPECT_NE(identity.find("groups=" + std::to_string(nobody->pw_gid) + "\n"), std::string::npos) << identity;
  EXPECT_NE(identity.find("HOME=" + std::string(nobody->pw_dir) + "\nUSER=nobody\nLOGNAME=nobody\nSHELL=" +
                          nobody->pw_shell + "\n"),
            std::string::npos)
      << identity;
  EXPECT_TRUE(log_.Entries().empty());
}

TEST_F(AccountTest, ARefusalOrAnUnknownUserStartsNothingAndLogsNoPassword) {
  struct Case {
    const char* module;
    const char16_t* user;
  } cases[] = {
      {"pam_deny.so", u"nobody"},
      {"pam_permit.so", u"no-such-user-here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    Allow(c.module);
    const size_t before = log_.Entries().size();
    const TaskContext context = Run(u"marker " + Quoted(Path("ran")), WaitClose, false, c.user, u"hunter2-pw");
    EXPECT_EQ(context.errorlevel, 1u);
    const std::vector<Text> entries = log_.Entries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(entries.back(), u"can't execute " + line_ + u". ");
    EXPECT_FALSE(Exists("ran"));
  }
}

// A program gets nothing of the service beyond its standard input, output
// and error, whatever the service holds: a descriptor without close-on-exec
// (inherited, or opened by a library in another thread; for the account,
// kept by a PAM module), a session and terminal, the service manager's
// socket, ignored and blocked signals.
TEST_F(LinuxLauncherTest, AProgramGetsNothingOfTheServiceButWhatIsDocumented) {
  const int inherited = open("/dev/null", O_RDONLY);
  ASSERT_GE(inherited, 0);
  const char* saved_notify = getenv("NOTIFY_SOCKET");
  const std::string saved = saved_notify != nullptr ? saved_notify : "";
  setenv("NOTIFY_SOCKET", "/run/no-such-socket", 1);
  sigset_t stop_signals, saved_mask;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, &saved_mask);
  struct sigaction ignore = {}, saved_hup, saved_pipe;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &saved_hup);
  sigaction(SIGPIPE, &ignore, &saved_pipe);

  const std::string pam = (dir_.path() / "pam").string();
  struct Case {
    const char* name;
    const char16_t* user;
  } cases[] = {{"the service's account", nullptr}, {"another account", u"nobody"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.user != nullptr) {
      if (geteuid() != 0) continue;  // starting a program as another user needs root
      chmod(dir_.path().c_str(), 0777);  // the helper writes here as nobody
      std::filesystem::create_directories(pam);
      std::ofstream(dir_.path() / "kept") << "what a module holds";
      std::ofstream(std::filesystem::path(pam) / "halvo")
          << "auth required " << Utf16ToUtf8(ModulePath()) << " keep=" << (dir_.path() / "kept").string()
          << "\naccount required " << Utf16ToUtf8(ModulePath()) << "\n";
      SetPamConfigFolder(pam);
    }
    std::filesystem::remove(dir_.path() / "process");
    const TaskContext context = Run(u"process " + Quoted(Path("process")), WaitClose, false, c.user, u"pw");
    SetPamConfigFolder("");
    EXPECT_EQ(context.errorlevel, 0u);
    EXPECT_EQ(ReadBytes(dir_.path() / "process"),
              "descriptors=\n"
              "session=own\n"
              "group=own\n"
              "NOTIFY_SOCKET=unset\n"
              "SigBlk:\t0000000000000000\n"
              "SigIgn:\t0000000000000000\n");
  }

  sigaction(SIGPIPE, &saved_pipe, nullptr);
  sigaction(SIGHUP, &saved_hup, nullptr);
  pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
  if (saved_notify != nullptr) {
    setenv("NOTIFY_SOCKET", saved.c_str(), 1);
  } else {
    unsetenv("NOTIFY_SOCKET");
  }
  close(inherited);
}

// Run in a terminal, the service must not let a program of another user
// read what is typed there (nor write to it through its input).
TEST_F(AccountTest, AProgramOfAnotherUserGetsNoTerminalAsItsInput) {
  Allow("pam_permit.so");
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  const int saved_input = dup(STDIN_FILENO);
  ASSERT_GE(saved_input, 0);
  ASSERT_EQ(dup2(terminal, STDIN_FILENO), STDIN_FILENO);
  const TaskContext context = Run(u"input " + Quoted(Path("input")), WaitClose, false, u"nobody", u"pw");
  dup2(saved_input, STDIN_FILENO);
  close(saved_input);
  close(terminal);
  close(master);
  EXPECT_EQ(context.errorlevel, 0u);
  EXPECT_EQ(ReadBytes(dir_.path() / "input"), "/dev/null");
}

TEST_F(AccountTest, CredentialsAreEstablishedForTheUserBeforeTheSwitchAndDeletedAfter) {
  const std::string record = (dir_.path() / "record").string();
  Allow(TestModule("record=" + record));
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const TaskContext context = Run(u"exit 0", WaitClose, false, u"nobody", u"pw");
  EXPECT_EQ(context.errorlevel, 0u);
  // Established in the child: with the user's groups, still as root; deleted
  // in the service.
  const std::string lines = ReadBytes(record);
  EXPECT_EQ(lines.substr(0, lines.find('\n') + 1),
            "establish uid=0 groups=" + std::to_string(nobody->pw_gid) + "\n");
  EXPECT_EQ(lines.substr(lines.find('\n') + 1, 13), "delete uid=0 ");
}

// A failed password asks for a delay; nobody types at a scheduled task, and
// a delay under the process-wide PAM lock would hold every other launch.
TEST_F(AccountTest, AWrongPasswordIsRefusedAtOnce) {
  Allow(TestModule("delay"));
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(u"exit 0", WaitClose, false, u"nobody", u"wrong").errorlevel, 1u);
  EXPECT_EQ(Run(u"exit 0", WaitClose, false, u"nobody", u"right").errorlevel, 0u);
  // The module asks for 60 s.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
}

// Without a password, a service that runs as root starts the program as the
// account after PAM's account check alone, as cron does: no authentication
// is asked, an account that the check refuses or that does not exist starts
// nothing. With a password, authentication is asked as before.
TEST_F(AccountTest, WithoutAPasswordOnlyTheAccountCheckIsAsked) {
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The test module: authentication that always fails, or that fails for
  // the password "wrong"; its credentials step succeeds.
  const std::string refuses = TestModule("refuse");
  const std::string asks = TestModule("delay");
  struct Case {
    const char* what;
    std::string auth;
    const char* account;
    const char16_t* user;
    const char16_t* password;
    bool runs;
  } cases[] = {
      {"authentication is not asked", refuses, "pam_permit.so", u"nobody", nullptr, true},
      {"the account check still runs", "pam_permit.so", "pam_deny.so", u"nobody", nullptr, false},
      {"the account must exist", "pam_permit.so", "pam_permit.so", u"no-such-user-here", nullptr, false},
      {"a password given is checked as before", refuses, "pam_permit.so", u"nobody", u"pw", false},
      {"... also a wrong one", asks, "pam_permit.so", u"nobody", u"wrong", false},
      {"... and accepted as before", asks, "pam_permit.so", u"nobody", u"right", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir_.path() / "pam" / "halvo") << "auth required " << c.auth << "\naccount required "
                                                 << c.account << "\n";
    std::filesystem::remove(dir_.path() / "identity");
    const size_t before = log_.Entries().size();
    const TaskContext context =
        Run(u"identity " + Quoted(Path("identity")) + u" exit 0", WaitClose, false, c.user, c.password);
    EXPECT_EQ(context.errorlevel, c.runs ? 0u : 1u);
    if (c.runs) {
      const std::string identity = Identity();
      EXPECT_NE(identity.find("uid=" + std::to_string(nobody->pw_uid) + "\n"), std::string::npos) << identity;
      EXPECT_EQ(log_.Entries().size(), before);
    } else {
      EXPECT_FALSE(Exists("identity"));
      ASSERT_EQ(log_.Entries().size(), before + 1);
      EXPECT_EQ(log_.Entries().back(), u"can't execute " + line_ + u". ");
    }
  }
}

}  // namespace
}  // namespace tovrin
