// Windows: a worker still busy after the stop's time-out is terminated.
#include <gtest/gtest.h>

#include "exec/exec_testing.h"
#include "exec/worker_pool.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

using WorkerPoolStopTest = PoolTest;

TEST_F(WorkerPoolStopTest, AWorkerStillSleepingAfterTheTimeOutIsTerminated) {
  TestTask sleeper(u"sleeper", {Command(kRowSleepSignal, 60000), Command(kRowSucceed)}, LogStart | LogEnd);
  Start({&sleeper.task()}, 2);
  ASSERT_TRUE(StartIdleWorkers());
  WaitUntil([] { return ThePool.IdleWorkerCount.load() == 2; });
  DispatchTask(0);  // one resident worker sleeps, the other stays idle
  commands_.sleeping().Wait(kInfinite);

  EXPECT_FALSE(StopAllWorkers(200));
  ExpectEmptyPool();  // also after a termination
  // The idle worker ended by itself; the sleeping task writes no line of its own.
  const std::vector<Text> expected = {u"task 'sleeper' started.", u"  task terminated"};
  EXPECT_EQ(log_.Entries(), expected);
  EXPECT_TRUE(commands_.Arguments(kRowSucceed).empty());
}

}  // namespace
}  // namespace tovrin
