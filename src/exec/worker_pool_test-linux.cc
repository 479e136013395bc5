// Linux: a thread cannot be killed safely, so a sleep ends when the pool
// stops, and a worker still busy after the time-out is left to end by itself.
#include <gtest/gtest.h>

#include "exec/exec_testing.h"
#include "exec/worker_pool.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

using WorkerPoolStopTest = PoolTest;

TEST_F(WorkerPoolStopTest, AStopEndsASleepAndTheTaskWritesItsOwnLine) {
  TestTask sleeper(u"sleeper", {Command(kRowSleepSignal, 60000), Command(kRowSucceed)}, LogStart | LogEnd);
  Start({&sleeper.task()}, 2);
  ASSERT_TRUE(StartIdleWorkers());
  WaitUntil([] { return ThePool.IdleWorkerCount.load() == 2; });
  DispatchTask(0);
  commands_.sleeping().Wait(kInfinite);

  EXPECT_TRUE(StopAllWorkers(kStopWait));
  ExpectEmptyPool();
  const std::vector<Text> expected = {u"task 'sleeper' started.", u"  task 'sleeper' terminated"};
  EXPECT_EQ(log_.Entries(), expected);
  EXPECT_TRUE(commands_.Arguments(kRowSucceed).empty());
}

TEST_F(WorkerPoolStopTest, AWorkerStillBusyAfterTheTimeOutIsLeftToStopAtItsNextStep) {
  TestTask stuck(u"stuck", {Command(kRowBlock), Command(kRowSucceed)}, LogStart | LogEnd);
  Start({&stuck.task()}, 0);
  ASSERT_TRUE(StartIdleWorkers());
  DispatchTask(0);
  commands_.WaitForCalls(1);

  EXPECT_FALSE(StopAllWorkers(50));
  EXPECT_EQ(LockedWorkerCount(), 0u);
  EXPECT_EQ(ThePool.IdleWorkerCount.load(), 0);
  // Still set, so that the worker left running stops before its next step.
  EXPECT_TRUE(ThePool.TerminateEvent->IsSignaled());
  EXPECT_EQ(log_.Count(u"  task terminated"), 1);

  commands_.Release();
  log_.WaitFor(u"  task 'stuck' terminated");
  EXPECT_TRUE(commands_.Arguments(kRowSucceed).empty());
}

}  // namespace
}  // namespace tovrin
