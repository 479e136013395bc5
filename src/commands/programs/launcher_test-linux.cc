// What the Linux launcher adds: signals, the pool's stop, reaping, and
// programs started under another account.
#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

TEST_F(LinuxLauncherTest, TheStopEndsTheWaitAndTheProgramRunsOn) {
  PoolObjects pool({}, 0);
  std::thread stopper([&] {
    WaitUntil([&] { return Exists("started"); });
    ThePool.TerminateEvent->Set();
  });
  const TaskContext context =
      Run(u"marker " + Quoted(Path("started")) + u" sleep 1000 marker " + Quoted(Path("done")), WaitClose);
  stopper.join();
  EXPECT_FALSE(Exists("done"));
  EXPECT_EQ(context.errorlevel, 1u);
  EXPECT_TRUE(log_.Entries().empty());
  WaitUntil([&] { return Exists("done"); });
  WaitUntil([] { return Children().empty(); });
  ThePool.TerminateEvent->Reset();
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
  void Allow(const char* module) {
    std::ofstream(dir_.path() / "pam" / "halvo") << "auth required " << module << "\naccount required "
                                                 << module << "\n";
  }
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

}  // namespace
}  // namespace tovrin
