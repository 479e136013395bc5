// What the Windows launcher adds: exit codes of 32 bits, waiting for input
// idle, and Wine's logon, whose token process creation refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "base/testing.h"
#include "commands/programs/launcher_testing.h"
#include "commands/programs/helper_program_testing.h"
#include "commands/programs/run_program.h"
#include "exec/exec_testing.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

class WindowsLauncherTest : public HelperProgramTest {};

TEST_F(WindowsLauncherTest, AnExitCodeOfMinusOneIsAllBitsSet) {
  const TaskContext context = Run(u"exit -1", WaitClose);
  EXPECT_EQ(context.errorlevel, 0u);
  EXPECT_EQ(context.result, 4294967295u);
}

TEST_F(WindowsLauncherTest, InputIdleFailsForAConsoleProgramAndHoldsForAWindowedOne) {
  TaskContext context = Run(u"sleep 1000 marker " + Quoted(Path("console")), WaitInputIdle);
  EXPECT_EQ(context.errorlevel, 1u);
  EXPECT_FALSE(Exists("console"));  // failed at once, the program runs on
  WaitUntil([&] { return Exists("console"); });
  context = Run(u"sleep 300 marker " + Quoted(Path("windowed")), WaitInputIdle, true);
  EXPECT_EQ(context.errorlevel, 0u);
  WaitUntil([&] { return Exists("windowed"); });
  EXPECT_TRUE(log_.Entries().empty());
}

TEST_F(WindowsLauncherTest, AnotherAccountsRefusedStartIsLoggedWithoutThePassword) {
  const TaskContext context = Run(u"marker " + Quoted(Path("ran")), WaitClose, false, u"someone", u"hunter2-pw");
  EXPECT_EQ(context.errorlevel, 1u);
  EXPECT_EQ(log_.Entries(), std::vector<Text>({u"can't execute " + line_ + u". "}));
  EXPECT_FALSE(Exists("ran"));
}

// A cut that is the run's own ends the program it waits for and the
// program that one started (a job object); a program started alike but
// not waited for, the control, runs on to its end, after which the others
// would have written their markers.
class OwnCutTest : public WindowsLauncherTest, public ::testing::WithParamInterface<CutReason> {};

TEST_P(OwnCutTest, EndsTheProgramItWaitsForAndWhatThatStarted) {
  ASSERT_EQ(Run(u"sleep 2500 marker " + Quoted(Path("control")), WaitNone).errorlevel, 0u);
  std::thread cutter([&] {
    WaitUntil([&] { return Exists("started"); });
    cancel_.Cancel(GetParam());
  });
  // The child's arguments are split at blanks: its path has none.
  const TaskContext context = Run(u"spawn \"sleep 1500 marker " + Path("child") + u"\" marker " +
                                      Quoted(Path("started")) + u" sleep 2000 marker " + Quoted(Path("done")),
                                  WaitClose);
  cutter.join();
  EXPECT_EQ(context.errorlevel, 1u);
  WaitUntil([&] { return Exists("control"); });
  EXPECT_FALSE(Exists("done"));
  EXPECT_FALSE(Exists("child"));
  EXPECT_TRUE(log_.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(TimeLimitAndNewerRun, OwnCutTest,
                         ::testing::Values(CutReason::kTimeLimit, CutReason::kReplaced));

}  // namespace
}  // namespace tovrin
