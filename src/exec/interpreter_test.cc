/*
 * Runs small hand-built tasks through RunTask on the test's own thread and judges the interpreter
 * from outside, by the handler calls that commands_ records and the lines that log_ captures. A
 * task is a list of steps whose positions, from 0, are the jump targets, so inserting or removing
 * a step means renumbering the targets after it. Recorded calls add up over the runs of one test,
 * so a test that runs several tasks checks the joined list or only its newest part.
 */
#include "exec/interpreter.h"

#include <gtest/gtest.h>

#include "exec/exec_testing.h"
#include "exec/worker_pool.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

// RunTask enters each run among ThePool's live runs and takes it out again, so a pool has to exist
// even though no worker is involved. Members are destroyed in reverse order: the pool goes first,
// while the commands and the log still exist.
class InterpreterTest : public ::testing::Test {
 protected:
  CapturedLog log_;
  TestCommands commands_;
  PoolObjects pool_{{}, 0};  // the pool whose live runs a stop cuts off
};

// With 64-bit pointers this has all 64 bits set. The interpreter narrows the operand to 32 bits
// before comparing, which gives 4294967295, the same as the operand 0xFFFFFFFF.
constexpr uintptr_t kMinusOne = static_cast<uintptr_t>(intptr_t{-1});  // as the compiler may store -1

TEST_F(InterpreterTest, ComparisonsAreUnsignedAtTheirBoundaries) {
  // `holds` means the run goes on with the next step; a comparison that fails takes the jump.
  // Cases with use_result false compare errorlevel, and use only 0 and 1 for it.
  struct Case {
    CompareOp op;
    bool use_result;
    uint32_t value;
    uintptr_t operand;
    bool holds;
  } cases[] = {
      {OpEq, true, 5, 5, true},
      {OpEq, true, 5, 6, false},
      {OpEq, true, 0xFFFFFFFF, kMinusOne, true},
      {OpEq, true, 0xFFFFFFFF, 0xFFFFFFFF, true},
      {OpNe, true, 5, 5, false},
      {OpNe, true, 5, 4, true},
      {OpGt, true, 0x80000000, 0, true},  // an exit code with its top bit set
      {OpGt, true, 0, 0, false},
      {OpGt, true, 6, 5, true},
      {OpGt, true, 5, 5, false},
      {OpGt, true, 0xFFFFFFFF, 0xFFFFFFFE, true},
      {OpGt, true, 0xFFFFFFFF, kMinusOne, false},
      {OpLt, false, 0, kMinusOne, true},  // errorlevel < -1 holds for 0 and 1
      {OpLt, false, 1, kMinusOne, true},
      {OpLt, true, 0xFFFFFFFF, kMinusOne, false},
      {OpLt, true, 4, 5, true},
      {OpLt, true, 5, 5, false},
      {OpGe, true, 5, 5, true},
      {OpGe, true, 4, 5, false},
      {OpGe, true, 0xFFFFFFFF, 0x80000000, true},
      {OpGe, false, 0, kMinusOne, false},
      {OpLe, true, 5, 5, true},
      {OpLe, true, 6, 5, false},
      {OpLe, true, 0x80000000, 0x7FFFFFFF, false},
      {OpLe, false, 1, 1, true},
      {OpJump, true, 5, 5, false},  // an unconditional jump never goes on
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    const Step set_value = c.use_result ? Command(kRowSetResult, c.value) : Command(kRowSetErrorlevel, c.value);
    // Step 1 jumps to step 3 when the comparison fails. For 0x80000000 > 0, which a signed compare
    // would deny, the run goes on through steps 2 and 3 and records 1, 2; for 5 > 5 it skips step
    // 2 and records only 2.
    TestTask task(u"compare", {set_value, Flow(c.op, c.use_result, c.operand, 3), Command(kRowSucceed, 1),
                               Command(kRowSucceed, 2)},
                  0);
    // The calls of earlier cases are still in the list, so only those past this count belong to
    // this case.
    const size_t before = commands_.Arguments(kRowSucceed).size();
    EXPECT_FALSE(RunTask(task.task()));
    const std::vector<uintptr_t> all = commands_.Arguments(kRowSucceed);
    const std::vector<uintptr_t> ran(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    EXPECT_EQ(ran, c.holds ? std::vector<uintptr_t>({1, 2}) : std::vector<uintptr_t>({2}));
  }
}

// Before a handler runs, the interpreter sets errorlevel 1 and result 0 unless the row keeps the
// status. The probing handlers record what they find on entry, which makes that reset visible.
TEST_F(InterpreterTest, CommandsStartFailedUnlessTheyKeepTheStatus) {
  static const char16_t kAlice[] = u"alice";
  TestTask task(u"status",
                {
                    Command(kRowSetResult, 7),   // 0: errorlevel 0, result 7
                    Command(kRowKeepsStatus),    // 1: sees 0 and 7
                    Command(kRowFail),           // 2: sees 1 and 0
                    Command(kRowSetResult, 9),   // 3
                    Flow(OpEq, true, 9, 6),      // 4: holds
                    Account(kKwAppUser, kAlice), // 5
                    Command(kRowKeepsStatus),    // 6: an if and appuser changed nothing
                    Command(kRowSetResult, 4),   // 7
                    Command(kRowNotCarried),     // 8: a command this build lacks fails
                    Command(kRowKeepsStatus),    // 9: sees 1 and 0
                    Command(kRowSetResult, 4),   // 10
                    Command(kKwSleep, 100),      // 11: the shortest sleep succeeds
                    Command(kRowKeepsStatus),    // 12: sees 0 and 0
                },
                0);
  EXPECT_FALSE(RunTask(task.task()));
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  for (const HandlerCall& call : commands_.Calls()) {
    if (call.row == kRowKeepsStatus || call.row == kRowFail) seen.emplace_back(call.errorlevel, call.result);
  }
  // In the order of steps 1, 2, 6, 9 and 12. The last pair shows both halves of the rule: the
  // result 4 of step 10 was reset before the sleep, and the sleep then cleared errorlevel.
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 7}, {1, 0}, {0, 9}, {1, 0}, {0, 0}};
  EXPECT_EQ(seen, expected);
}

TEST_F(InterpreterTest, AccountStepsSetBorrowedTextsOnlyWhereTheyRun) {
  // Static, and compared by address below: the context borrows the pointer a step carries, so
  // equal text at another address would not pass.
  static const char16_t kAlice[] = u"alice";
  static const char16_t kBob[] = u"bob";
  static const char16_t kDomain[] = u"office";
  static const char16_t kSecret[] = u"secret";
  // Step 1 asks whether errorlevel is 0. Step 0 left it 1, so the comparison fails and the run
  // jumps to step 3, past the first account step.
  TestTask task(u"accounts",
                {
                    Command(kRowFail),                       // 0: errorlevel 1
                    Flow(OpEq, false, 0, 3),                 // 1: not taken
                    Account(kKwAppUser, kAlice),             // 2
                    Command(kRowKeepsStatus, 1),             // 3: no user
                    Account(kKwAppUser, kAlice),             // 4
                    Account(kKwAppUser, kBob),               // 5: replaces alice
                    Account(kKwAppDomain, kDomain),          // 6
                    Account(kKwAppPassword, kSecret),        // 7
                    Command(kRowKeepsStatus, 2),             // 8
                    Account(kKwAppUser, nullptr),            // 9: an empty value
                    Command(kRowKeepsStatus, 3),             // 10
                },
                0);
  EXPECT_FALSE(RunTask(task.task()));
  std::vector<HandlerCall> seen;
  for (const HandlerCall& call : commands_.Calls()) {
    if (call.row == kRowKeepsStatus) seen.push_back(call);
  }
  // Fatal on a mismatch, because the checks below index all three entries.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].appuser, nullptr);
  EXPECT_EQ(seen[0].errorlevel, 1u);  // the if left the status alone
  EXPECT_EQ(seen[1].appuser, kBob);   // the step's own text, not a copy
  EXPECT_EQ(seen[1].appdomain, kDomain);
  EXPECT_EQ(seen[1].apppassword, kSecret);
  EXPECT_EQ(seen[2].appuser, nullptr);
  EXPECT_EQ(seen[2].appdomain, kDomain);

  // A second run starts from a fresh context.
  TestTask probe(u"again", {Command(kRowKeepsStatus, 4)}, 0);
  EXPECT_FALSE(RunTask(probe.task()));
  const HandlerCall last = commands_.Calls().back();
  EXPECT_EQ(last.appuser, nullptr);
  EXPECT_EQ(last.appdomain, nullptr);
  // Only a row that keeps the status can show the initial 0 and 0 as a first step; before any
  // other handler the interpreter would already have set errorlevel to 1.
  EXPECT_EQ(last.errorlevel, 0u);
  EXPECT_EQ(last.result, 0u);
}

TEST_F(InterpreterTest, ExitAndJumpsOutOfRangeEndTheRunNormally) {
  const uint32_t both = LogStart | LogEnd;
  TestTask by_exit(u"byexit", {Command(kRowSucceed, 1), Jump(ExitTarget), Command(kRowSucceed, 2)}, both);
  // The target 3 equals the step count, so the loop simply finds no further step. The exit jump
  // above returns from the loop instead, yet both count as normal ends and write the "ended" line.
  TestTask to_count(u"tocount", {Command(kRowSucceed, 3), Jump(3), Command(kRowSucceed, 4)}, both);
  TestTask past_end(u"pastend", {Command(kRowSucceed, 5)}, LogEnd);
  TestTask quiet(u"quiet", {Command(kRowSucceed, 6)}, 0);
  for (const TestTask* task : {&by_exit, &to_count, &past_end, &quiet}) EXPECT_FALSE(RunTask(task->task()));
  // The arguments 2 and 4 are absent because their steps lie behind the jumps.
  EXPECT_EQ(commands_.Arguments(kRowSucceed), (std::vector<uintptr_t>{1, 3, 5, 6}));
  const std::vector<Text> expected = {
      u"task 'byexit' started.", u"task 'byexit' ended.", u"task 'tocount' started.",
      u"task 'tocount' ended.",  u"task 'pastend' ended.",
  };
  EXPECT_EQ(log_.Entries(), expected);
}

TEST_F(InterpreterTest, AStopCutsTheRunOffBeforeItsFirstStep) {
  // The stop comes before either run is made, so this also checks that a run begun during a stop
  // is cut off.
  ThePool.Runs.CancelAll(CutReason::kStop);
  TestTask task(u"late", {Command(kRowSucceed, 1)}, LogStart | LogEnd);
  TestTask empty(u"empty", {}, LogStart | LogEnd);
  // The start line is written before the first cancel check, so it appears although no step runs.
  // The "terminated" line then takes the place of the end line.
  EXPECT_TRUE(RunTask(task.task()));
  EXPECT_FALSE(RunTask(empty.task()));  // no step, so no stop check
  // Lifted only after both runs, since the empty task's normal end tells something only while the
  // stop is in force.
  ThePool.Runs.Resume();
  EXPECT_TRUE(commands_.Calls().empty());
  const std::vector<Text> expected = {u"task 'late' started.", u"  task 'late' terminated",
                                      u"task 'empty' started.", u"task 'empty' ended."};
  EXPECT_EQ(log_.Entries(), expected);
}

}  // namespace
}  // namespace tovrin
