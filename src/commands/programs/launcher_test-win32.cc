// What the Windows launcher adds: exit codes of 32 bits, waiting for input
// idle, and Wine's logon, whose token process creation refuses.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace tovrin
