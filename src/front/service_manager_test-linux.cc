// The Linux installation with a stand-in systemctl that records its calls
// and fails where a case says: installing is all or nothing; and waiting
// for systemctl works when SIGCHLD was inherited as ignored.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/sync.h"
#include "base/testing.h"
#include "front/systemd_install.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

class InstallUnitTest : public ::testing::Test {
 protected:
  // A systemctl that notes each call and fails the verb `failing`.
  SystemdPlaces Places(const std::string& failing) {
    const std::filesystem::path script = dir_.path() / "systemctl";
    WriteBytes(script, "#!/bin/sh\necho \"$*\" >>'" + (dir_.path() / "calls").string() + "'\n[ \"$1\" = '" +
                           failing + "' ] && exit 1\nexit 0\n");
    chmod(script.c_str(), 0755);
    std::filesystem::remove(dir_.path() / "calls");
    return {(dir_.path() / "halvoScheduler.service").string(), script.string()};
  }
  std::string Calls() { return ReadBytes(dir_.path() / "calls"); }
  bool UnitExists() { return std::filesystem::exists(dir_.path() / "halvoScheduler.service"); }

  TempDir dir_;
};

TEST_F(InstallUnitTest, AFailedStepLeavesNothingBehindAndALaterInstallWorks) {
  const struct {
    const char* failing;
    const char* calls;
  } cases[] = {
      {"daemon-reload", "daemon-reload\ndaemon-reload\n"},
      {"enable",
       "daemon-reload\nenable halvoScheduler.service\ndisable halvoScheduler.service\ndaemon-reload\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    EXPECT_FALSE(InstallUnit(Places(c.failing), "[Unit]\n"));
    EXPECT_FALSE(UnitExists());
    EXPECT_EQ(Calls(), c.calls);
  }
  EXPECT_TRUE(InstallUnit(Places("none"), "[Unit]\n"));
  EXPECT_EQ(ReadBytes(dir_.path() / "halvoScheduler.service"), "[Unit]\n");
  EXPECT_EQ(Calls(), "daemon-reload\nenable halvoScheduler.service\n");

  // Installed already: refused, and the unit stays as it was.
  EXPECT_FALSE(InstallUnit(Places("none"), "[Unit]\nother\n"));
  EXPECT_EQ(ReadBytes(dir_.path() / "halvoScheduler.service"), "[Unit]\n");
  EXPECT_EQ(Calls(), "");
}

TEST(RunAndWait, ReportsTheExitCodeWhenSigchldWasInheritedAsIgnored) {
  // In a child process, so that an endless wait can be ended from here.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGCHLD, SIG_IGN);
    const bool zero = RunAndWait("/bin/sh", {"-c", "exit 0"});
    const bool three = RunAndWait("/bin/sh", {"-c", "exit 3"});
    _exit(zero && !three ? 0 : 1);
  }
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 300 && ended == 0; ++i) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) SleepMs(100);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the wait for systemctl never ended";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the exit codes were not reported";
}

}  // namespace
}  // namespace tovrin
