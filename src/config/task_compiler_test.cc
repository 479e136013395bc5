// What task blocks compile into: step codes, arguments and jump targets,
// task names and the on-start slot.
#include <gtest/gtest.h>

#include <vector>

#include "config/config_testing.h"
#include "config/configuration.h"
#include "config/keywords.h"
#include "config/task_compiler.h"

namespace tovrin {
namespace {

using testing::ReadConfigurationText;

// Builds the expected code of an `if`: the flow bit, the operator in its own bits and, in the low
// bits, the step to go to when the comparison fails. Flow(OpGe, 3) goes on while errorlevel is at
// least the operand, else at step 3.
constexpr uint32_t Flow(CompareOp op, uint32_t target) { return StepFlow | (op << StepOpShift) | target; }
// The expected code of `else` and `goto`, which carry a target but no comparison.
constexpr uint32_t Jump(uint32_t target) { return StepFlow | target; }

// A step as code and argument, with an owned text shown as its text.
struct Compiled {
  // Left implicit, with defaults, so that expected lists can say {Jump(4)} for a step without an
  // argument.
  Compiled(uint32_t code, uint64_t number = 0, Text text = Text())
      : code(code), number(number), text(std::move(text)) {}
  uint32_t code;
  uint64_t number;
  Text text;
  friend bool operator==(const Compiled&, const Compiled&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Compiled& c) {
    return out << std::hex << "{0x" << c.code << ", " << std::dec << c.number << ", '" << Utf16ToUtf8(c.text) << "'}";
  }
};

Compiled Cmd(int keyword, Text text) { return {static_cast<uint32_t>(keyword), 0, std::move(text)}; }

std::vector<Compiled> Steps(const Task& task) {
  std::vector<Compiled> steps;
  for (uint32_t i = 0; i < task.step_count; ++i) {
    const Step& s = task.steps[i];
    // An owned text is held by address, which no test can predict, so the step is compared by its
    // text and its number is set to 0. A null argument shows as an empty text. The copy stays
    // usable after FreeConfiguration.
    if (StepOwnsText(s)) {
      steps.push_back({s.code, 0, s.argument ? reinterpret_cast<const char16_t*>(s.argument) : u""});
    } else {
      steps.push_back({s.code, s.argument, Text()});
    }
  }
  return steps;
}

class TaskCompilerTest : public ::testing::Test {
 protected:
  // TheConfiguration is global, so tasks left by one test would otherwise be seen by the next.
  void TearDown() override { FreeConfiguration(); }

  // Reads `config`, which must log nothing, and returns the steps of its
  // only task.
  std::vector<Compiled> CompileOne(TextView config) {
    EXPECT_EQ(ReadConfigurationText(config), std::vector<Text>{});
    EXPECT_EQ(TheConfiguration.TaskCount, 1u);
    // The expectation above does not end the function, so this keeps TaskTable[0] from being read
    // when there may be no task.
    if (TheConfiguration.TaskCount != 1) return {};
    return Steps(TheConfiguration.TaskTable[0]);
  }

  std::vector<Text> TaskNames() {
    std::vector<Text> names;
    for (uint32_t i = 0; i < TheConfiguration.TaskCount; ++i) names.push_back(TheConfiguration.TaskTable[i].name);
    return names;
  }
};

TEST_F(TaskCompilerTest, IfElseEndifTargets) {
  // `endif` makes no step, while `else` makes the jump at step 2 that ends the first branch. The
  // `if` therefore goes to 3, just past that jump, and the jump goes to 4, the step count. An `if`
  // without an operator compares with OpGe.
  EXPECT_EQ(CompileOne(u"task t {\nif errorlevel 1\nrunapp a\nelse\nrunapp b\nendif\n}\n"),
            (std::vector<Compiled>{{Flow(OpGe, 3), 1}, Cmd(kKwRunApp, u"a"), {Jump(4)}, Cmd(kKwRunApp, u"b")}));
  FreeConfiguration();
  EXPECT_EQ(CompileOne(u"task t {\nif result <> 3\nendif\nrunapp a\n}\n"),
            (std::vector<Compiled>{{Flow(OpNe, 1) | StepUseResult, 3}, Cmd(kKwRunApp, u"a")}))
      << "an if directly closed jumps to the next step";
}

TEST_F(TaskCompilerTest, NestedIfsResolveToTheirOwnEnds) {
  // The inner `else` at 4 goes to 6, the step after the inner `endif`. That step is the outer
  // `else`, which jumps on to 8: a jump that lands on a jump is kept as it is, not shortened.
  EXPECT_EQ(CompileOne(u"task t {\n"
                       u"if errorlevel == 0\n"  // 0
                       u"  runapp a\n"          // 1
                       u"  if result > 2\n"     // 2
                       u"    runapp b\n"        // 3
                       u"  else\n"              // 4
                       u"    runapp c\n"        // 5
                       u"  endif\n"
                       u"else\n"                // 6
                       u"  runapp d\n"          // 7
                       u"endif\n"
                       u"runapp e\n"            // 8
                       u"}\n"),
            (std::vector<Compiled>{{Flow(OpEq, 7), 0}, Cmd(kKwRunApp, u"a"), {Flow(OpGt, 5) | StepUseResult, 2},
                                   Cmd(kKwRunApp, u"b"), {Jump(6)}, Cmd(kKwRunApp, u"c"), {Jump(8)},
                                   Cmd(kKwRunApp, u"d"), Cmd(kKwRunApp, u"e")}));
}

TEST_F(TaskCompilerTest, GotoForwardBackwardAndToTheEnd) {
  // Labels take no step of their own: `later` is step 3, the `goto top` that follows it, and `end`
  // is 5, one past the last step.
  EXPECT_EQ(CompileOne(u"task t {\n:top\nrunapp a\ngoto later\nrunapp b\n:later\ngoto top\ngoto end\n:end\n}\n"),
            (std::vector<Compiled>{Cmd(kKwRunApp, u"a"), {Jump(3)}, Cmd(kKwRunApp, u"b"), {Jump(0)}, {Jump(5)}}))
      << "a label on the last line stands for the step count";
  FreeConfiguration();
  // `exit` is a flow step with the fixed target 0xFFFE instead of the step count. The step after
  // it is still compiled, although nothing jumps to it.
  EXPECT_EQ(CompileOne(u"task t {\nexit\nrunapp a\n}\n"),
            (std::vector<Compiled>{{0x8000FFFE}, Cmd(kKwRunApp, u"a")}));
}

TEST_F(TaskCompilerTest, LabelsBelongToTheirTask) {
  // Both tasks use the same label name at different steps, 1 in the first and 0 in the second, so
  // a label carried over from task a would show as a wrong target in task b.
  ReadConfigurationText(u"task a {\nrunapp x\n:here\ngoto here\n}\ntask b {\n:here\ngoto here\n}\n");
  ASSERT_EQ(TheConfiguration.TaskCount, 2u);
  EXPECT_EQ(Steps(TheConfiguration.TaskTable[0])[1], (Compiled{Jump(1)}));
  EXPECT_EQ(Steps(TheConfiguration.TaskTable[1])[0], (Compiled{Jump(0)}));
}

TEST_F(TaskCompilerTest, FortySevenNestedIfsAreAccepted) {
  Text config = u"task t {\n";
  for (int i = 0; i < 47; ++i) config += u"if errorlevel 0\n";
  config += u"runapp x\n";
  for (int i = 0; i < 47; ++i) config += u"endif\n";
  const std::vector<Compiled> steps = CompileOne(config + u"}\n");
  ASSERT_EQ(steps.size(), 48u);
  // The ifs are steps 0 to 46 and `runapp` is 47, so every `endif` resolves its `if` to 48, the
  // step count.
  for (int i = 0; i < 47; ++i) EXPECT_EQ(steps[i].code, Flow(OpGe, 48)) << i;
}

TEST_F(TaskCompilerTest, TargetsFitSixteenBitsOrTheTaskIsRefused) {
  const auto steps = [](int count) {
    Text config = u"task t {\n";
    for (int i = 0; i < count; ++i) config += u"exit\n";
    return config + u"}\n";
  };
  // 65534 is 0xFFFE, the largest step count accepted here, so a jump to the end of such a task
  // still fits the low sixteen bits.
  EXPECT_EQ(ReadConfigurationText(steps(65534)), std::vector<Text>{});
  ASSERT_EQ(TheConfiguration.TaskCount, 1u);
  EXPECT_EQ(TheConfiguration.TaskTable[0].step_count, 65534u);
  FreeConfiguration();
  EXPECT_EQ(ReadConfigurationText(steps(65535)),
            std::vector<Text>{u"  too many steps in line 65537... task skipped."});
  EXPECT_EQ(TheConfiguration.TaskCount, 0u);
}

TEST_F(TaskCompilerTest, BlockNames) {
  EXPECT_EQ(ReadConfigurationText(u"task Build {\nexit\n}\n"    // 1-3
                                  u"\n\n\ntask {\nexit\n}\n"     // 7-9
                                  u"job Nightly {\ntask {\nexit\n}\nperiod 5\n}\n"  // 10-15
                                  u"\n\n\n\njob {\ntask {\nexit\n}\nperiod 5\n}\n"  // 20-25
                                  u"task empty {\nlogstart off\n:label\n}\n"
                                  u"task " + Text(50, u'L') + u" {\nexit\n}\n"),
            std::vector<Text>{});
  EXPECT_EQ(TaskNames(), (std::vector<Text>{u"build", u"line 7", u"nightly", u"line 20", Text(47, u'l')}))
      << "a task with no steps is dropped without a message";
  // A task that sets no options ends up with LogStart alone.
  EXPECT_EQ(TheConfiguration.TaskTable[0].flags, LogStart);

  FreeConfiguration();
  EXPECT_EQ(ReadConfigurationText(u"task " + Text(48, u'a') + u" {\nexit\n}\njob {\ntask " + Text(48, u'a') +
                                  u"\nperiod 5\n}\njob {\ntask " + Text(47, u'a') + u"\nperiod 5\n}\n"),
            (std::vector<Text>{u"  unknow value '" + Text(48, u'a') + u"' in line 5",
                               u"  don't present 'task' for job in line 7... job skipped."}))
      << "a block name is cut to 47 characters, a reference is compared whole";
  EXPECT_EQ(TheConfiguration.JobCount, 1u);
}

TEST_F(TaskCompilerTest, NamesAndValuesFollowThePlatformCaseRules) {
  // The keywords are matched in any case, and the name is lowered beyond ASCII, accented letters
  // included.
  const std::vector<Compiled> steps = CompileOne(u"TASK \u00C9T\u00C9 {\nRunApp Notepad.EXE\n}\n");
  EXPECT_EQ(TaskNames(), std::vector<Text>{u"\u00E9t\u00E9"});
  EXPECT_EQ(steps, std::vector<Compiled>{Cmd(kKwRunApp, u"Notepad.EXE")}) << "values keep their case";
}

TEST_F(TaskCompilerTest, OnStartSlot) {
  // The slot holds an index into TaskTable, or -1. A block is stored like other tasks and takes
  // the next index, while `onstarthalvo b` adds no task and points at the existing one. The case
  // without an on-start task comes last, so it also shows that a slot set by an earlier case does
  // not carry over.
  const struct {
    const char* name;
    Text config;
    int32_t slot;
  } cases[] = {
      {"onstarthalvo block", u"task a {\nexit\n}\nonstarthalvo {\nexit\n}\n", 1},
      {"task block named onstarthalvo", u"task onstarthalvo {\nexit\n}\ntask a {\nexit\n}\n", 0},
      {"onstarthalvo naming a task", u"task a {\nexit\n}\ntask b {\nexit\n}\nonstarthalvo b\n", 1},
      {"no on-start task", u"task a {\nexit\n}\n", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadConfigurationText(c.config), std::vector<Text>{}) << c.name;
    EXPECT_EQ(TheConfiguration.SpecialTaskSlots[0], c.slot) << c.name;
    FreeConfiguration();
  }
}

}  // namespace
}  // namespace tovrin
