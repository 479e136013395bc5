// The platform's launcher for real, with the helper program.
#include "commands/programs/launcher.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/sync.h"
#include "base/testing.h"
#include "commands/programs/launcher_testing.h"
#include "commands/programs/helper_program_testing.h"
#include "commands/programs/run_program.h"
#include "exec/exec_testing.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

class ProcessLauncherTest : public HelperProgramTest {};

TEST_F(ProcessLauncherTest, WaitingForTheEndKeepsTheExitCode) {
  struct Case {
    const char16_t* arguments;
    // The sleeping case shows that the launch really waits: 7 exists only once the program has
    // ended.
    uint32_t result;
  } cases[] = {{u"exit 3", 3}, {u"exit 0", 0}, {u"sleep 300 exit 7", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.arguments));
    const TaskContext context = Run(c.arguments, WaitClose);
    // The two values are separate: errorlevel tells whether the launch worked, result carries the
    // exit code, so "exit 3" still leaves errorlevel 0.
    EXPECT_EQ(context.errorlevel, 0u);
    EXPECT_EQ(context.result, c.result);
  }
  EXPECT_TRUE(log_.Entries().empty());
}

TEST_F(ProcessLauncherTest, RunAppGoesOnWhileTheProgramRuns) {
  const TaskContext context = Run(u"sleep 500 marker " + Quoted(Path("done")), WaitNone);
  EXPECT_EQ(context.errorlevel, 0u);
  EXPECT_EQ(context.result, 0u);
  EXPECT_FALSE(Exists("done"));  // not waited for
  // The marker's later arrival proves that the program was started and ran on by itself.
  WaitUntil([&] { return Exists("done"); });
}

TEST_F(ProcessLauncherTest, AMissingProgramIsLoggedWithItsCommandLine) {
  // The quotes keep the blanks inside the program token; the log entry must repeat the line
  // unchanged, quotes and /x included.
  const Text line = Quoted(Path("no such program")) + u" /x";
  TaskContext context;
  context.errorlevel = 1;
  RunProgram(context, line.c_str(), WaitClose);
  EXPECT_EQ(context.errorlevel, 1u);
  EXPECT_EQ(context.result, 0u);
  EXPECT_EQ(log_.Entries(), std::vector<Text>({u"can't execute " + line + u". "}));
}

TEST_F(ProcessLauncherTest, TheProgramGetsItsArgumentsAsWritten) {
  const TaskContext context = Run(u"args " + Quoted(Path("args")) + uR"( "two words" a\"b "" c)", WaitClose);
  ASSERT_EQ(context.errorlevel, 0u);
  // One argument per line, after splitting: the quoted pair stays together, a\"b loses its
  // backslash, and the empty argument "" leaves the blank line before c.
  EXPECT_EQ(ReadBytes(dir_.path() / "args"), "args\n" + Utf16ToUtf8(Path("args")) + "\ntwo words\na\"b\n\nc\n");
}

}  // namespace
}  // namespace tovrin
