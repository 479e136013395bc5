#include <gtest/gtest.h>

#include "base/testing.h"
#include "exec/exec_testing.h"
#include "exec/run.h"
#include "exec/worker_pool.h"
#include "history/run_history.h"
#include "history/run_history_reader.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

using RunStopTest = PoolTest;

// A worker still busy when the stop's time is up cannot be killed here: the
// stop records its run (with no status) and the worker, once it comes to its
// next step, does not record it a second time.
TEST_F(RunStopTest, AWorkerTheStopGivesUpOnHasItsRunRecordedOnce) {
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  TestTask stuck(u"stuck", {Command(kRowBlock), Command(kRowSucceed)}, 0);
  Start({&stuck.task()}, 0);
  OpenRunHistory(path);
  ASSERT_TRUE(StartIdleWorkers());
  DispatchTask(0, JobRunOrigin(1, 134'000'000'000'000'000));
  commands_.WaitForCalls(1);

  EXPECT_FALSE(StopAllWorkers(50));
  ASSERT_EQ(ReadRunHistory(path).records.size(), 1u);
  commands_.Release();
  log_.WaitFor(u"  task 'stuck' terminated");
  // The worker writes its line before its record would be: let it finish.
  SleepMs(200);
  CloseRunHistory();

  const RunHistoryContents history = ReadRunHistory(path);
  ASSERT_EQ(history.records.size(), 1u);
  const RunRecord& run = history.records[0];
  EXPECT_EQ(run.job, 1u);
  EXPECT_EQ(run.task, "stuck");
  EXPECT_EQ(run.outcome, RunOutcome::kTerminated);
  EXPECT_FALSE(run.has_status);
}

}  // namespace
}  // namespace tovrin
