/*
 * Checks how a launch outcome becomes a command's status, its log line and finally the verdict on
 * a whole run, with a recording launcher in place of the platform's. The early tests call
 * RunProgram or its handlers on a bare TaskContext. The later ones bind the handlers through
 * SetCommandTable and let RunTask drive them, first from hand-built steps, then from configuration
 * text. A test that launches sets launcher_.outcome beforehand, since that is what RunProgram gets
 * back.
 */
#include "commands/programs/run_program.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "commands/programs/launcher_testing.h"
#include "config/config_testing.h"
#include "exec/exec_testing.h"
#include "exec/interpreter.h"
#include "exec/worker_pool.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

// gtest builds a new fixture for each test, so log entries and recorded calls add up only within
// one test.
class RunProgramTest : public ::testing::Test {
 protected:
  CapturedLog log_;
  RecordingLauncher launcher_;
};

// RunProgram only ever clears errorlevel, on kDone, so a failure shows as the 1 set at entry
// staying put. The exit code reaches result just for kDone with WaitClose: 3 gives errorlevel 0
// and result 3, and 0xFFFFFFFF passes through unchanged.
TEST_F(RunProgramTest, OutcomesBecomeStatusAndLogLines) {
  struct Case {
    LaunchStatus status;
    WaitMode mode;
    uint32_t exit_code;
    uint32_t errorlevel, result;
    bool logged;
  } cases[] = {
      {LaunchStatus::kNoMemory, WaitClose, 0, 1, 0, false},
      {LaunchStatus::kNotStarted, WaitNone, 0, 1, 0, true},
      {LaunchStatus::kNotStarted, WaitClose, 0, 1, 0, true},
      {LaunchStatus::kDone, WaitNone, 0, 0, 0, false},
      {LaunchStatus::kWaitFailed, WaitInputIdle, 0, 1, 0, false},
      {LaunchStatus::kDone, WaitInputIdle, 0, 0, 0, false},
      {LaunchStatus::kDone, WaitClose, 3, 0, 3, false},
      {LaunchStatus::kDone, WaitClose, 0xFFFFFFFF, 0, 0xFFFFFFFF, false},
      {LaunchStatus::kWaitFailed, WaitClose, 0, 1, 0, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    launcher_.outcome = {c.status, c.exit_code};
    TaskContext context;
    context.errorlevel = 1;
    // The log still holds the lines of earlier cases, so only its growth from here belongs to this
    // one.
    const size_t before = log_.Entries().size();
    RunProgram(context, u"tool /x", c.mode);
    EXPECT_EQ(context.errorlevel, c.errorlevel);
    EXPECT_EQ(context.result, c.result);
    const std::vector<Text> entries = log_.Entries();
    ASSERT_EQ(entries.size() - before, c.logged ? 1u : 0u);
    if (c.logged) {
      EXPECT_EQ(entries.back(), u"can't execute tool /x. ");
    }
  }
}

// An argument of 0 becomes a null command line, and RunProgram returns before it builds a request,
// so errorlevel keeps its entry value.
TEST_F(RunProgramTest, NoCommandLineStartsNothing) {
  TaskContext context;
  context.errorlevel = 1;
  RunAppCommand(context, 0);
  RunAppAndWaitForCloseCommand(context, 0);
  EXPECT_TRUE(launcher_.Calls().empty());
  EXPECT_EQ(context.errorlevel, 1u);
  EXPECT_TRUE(log_.Entries().empty());
}

TEST_F(RunProgramTest, EachHandlerWaitsItsWayAndPassesTheAccountButLogsNoPassword) {
  static const char16_t kLine[] = u"tool";
  static const char16_t kUser[] = u"alice";
  static const char16_t kPassword[] = u"s3cret-word";
  // kNotStarted is the outcome that writes a log line; with kDone the log would stay empty and the
  // password search at the end would prove nothing.
  launcher_.outcome = {LaunchStatus::kNotStarted, 0};
  TaskContext context;
  context.appuser = kUser;
  context.apppassword = kPassword;
  const auto argument = reinterpret_cast<uintptr_t>(kLine);
  RunAppCommand(context, argument);
  RunAppAndWaitForInputIdleCommand(context, argument);
  RunAppAndWaitForCloseCommand(context, argument);
  const std::vector<LaunchCall> calls = launcher_.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].mode, WaitNone);
  EXPECT_EQ(calls[1].mode, WaitInputIdle);
  EXPECT_EQ(calls[2].mode, WaitClose);
  for (const LaunchCall& call : calls) {
    EXPECT_EQ(call.command_line, kLine);
    EXPECT_EQ(call.user, kUser);
    EXPECT_FALSE(call.has_domain);  // no appdomain step: no domain
    EXPECT_EQ(call.password, kPassword);
  }
  for (const Text& entry : log_.Entries()) EXPECT_EQ(entry.find(u"s3cret"), Text::npos);
}

// The bound handlers in a task: a program's exit code steers an if, and the
// next command starts again from result 0.
TEST_F(RunProgramTest, ATaskBranchesOnTheExitCode) {
  static const char16_t kLine[] = u"tool";
  PoolObjects pool({}, 0);
  SetCommandTable(CommandTable());
  launcher_.outcome = {LaunchStatus::kDone, 3};
  TestTask task(u"branch",
                {
                    Command(kKwRunAppAndWaitForClose, reinterpret_cast<uintptr_t>(kLine)),  // 0
                    Flow(OpEq, true, 3, 3),                                                  // 1
                    Command(kKwRunApp, reinterpret_cast<uintptr_t>(kLine)),                  // 2: taken
                    Command(kKwRunAppAndWaitForInputIdle, reinterpret_cast<uintptr_t>(kLine)),  // 3
                },
                0);
  EXPECT_FALSE(RunTask(task.task()));
  SetCommandTable(nullptr);
  const std::vector<LaunchCall> calls = launcher_.Calls();
  // The WaitNone call in the middle is step 2, so the comparison saw result 3; a skipped branch
  // would leave two calls.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].mode, WaitNone);
}

// A wait that the pool's stop ended ends the task as a stop check would.
TEST_F(RunProgramTest, AWaitCutShortEndsTheRun) {
  static const char16_t kLine[] = u"tool";
  PoolObjects pool({}, 0);
  SetCommandTable(CommandTable());
  launcher_.outcome = {LaunchStatus::kCutShort, 0};
  TestTask task(u"cut", {Command(kKwRunAppAndWaitForClose, reinterpret_cast<uintptr_t>(kLine)),
                         Command(kKwRunApp, reinterpret_cast<uintptr_t>(kLine))},
                LogEnd);
  // RunProgram answers kCutShort by setting cut_short, and RunTask then returns true without going
  // on to the second step, hence the single launch.
  EXPECT_TRUE(RunTask(task.task()));
  SetCommandTable(nullptr);
  EXPECT_EQ(launcher_.Calls().size(), 1u);
  EXPECT_EQ(log_.Entries(), std::vector<Text>({u"  task 'cut' terminated"}));
}

// The run's verdict as the service records it: a failed command or a
// program waited for that exited non-zero fails the run, whatever the task
// did after it; `exit N` says the run's status itself.
TEST_F(RunProgramTest, ARunFailsByItsFirstFailedCommandUnlessItsExitSaysOtherwise) {
  const struct {
    const char* name;
    LaunchStatus status;
    uint32_t exit_code;
    const char16_t* steps;
    bool failed;
    // The failed program's exit code, 1 when it could not be started, or the number given to exit.
    uint32_t exit_status;
    uint32_t failure_line;  // 0: none
  } cases[] = {
      {"a waited program exits 3, then a log line", LaunchStatus::kDone, 3,
       u"runappandwaitforclose tool\nif result != 0\nwritetolog failed %r\nendif\n", true, 3, 2},
      {"the program cannot be started", LaunchStatus::kNotStarted, 0, u"runappandwaitforclose tool\n", true, 1, 2},
      {"the failure handled, ending with exit 0", LaunchStatus::kDone, 3,
       u"runappandwaitforclose tool\nif result != 0\nexit 0\nendif\n", false, 0, 2},
      {"exit 7 after a program that worked", LaunchStatus::kDone, 0, u"runappandwaitforclose tool\nexit 7\n", true, 7,
       0},
      {"a program that works", LaunchStatus::kDone, 0, u"runappandwaitforclose tool\n", false, 0, 0},
      {"a program not waited for", LaunchStatus::kDone, 5, u"runapp tool\n", false, 0, 0},
      {"exit alone leaves the verdict to the commands", LaunchStatus::kDone, 4,
       u"runappandwaitforclose tool\nexit\n", true, 4, 2},
  };
  PoolObjects pool({}, 0);
  SetCommandTable(CommandTable());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    launcher_.outcome = {c.status, c.exit_code};
    EXPECT_TRUE(ReadConfigurationText(u"task t {\n" + Text(c.steps) + u"}\n").empty());
    ASSERT_EQ(TheConfiguration.TaskCount, 1u);
    // The qualifier is needed because testing::Test has a member named Run that hides the class.
    tovrin::Run run(TheConfiguration.TaskTable[0], {});
    EXPECT_FALSE(RunTask(run));
    EXPECT_EQ(RunFailed(run), c.failed);
    EXPECT_EQ(RunExitStatus(run), c.exit_status);
    // The first failure stays recorded even where exit 0 turns the verdict to success, while exit
    // 7 fails a run that has none.
    EXPECT_EQ(run.first_failure.line, c.failure_line);
    if (c.failure_line != 0) {
      EXPECT_STREQ(run.first_failure.command, "runappandwaitforclose");
    }
    FreeConfiguration();
  }
  SetCommandTable(nullptr);
}

}  // namespace
}  // namespace tovrin
