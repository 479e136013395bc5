#include "exec/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "exec/exec_testing.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

using WorkerPoolTest = PoolTest;

int32_t Idle() { return ThePool.IdleWorkerCount.load(); }

TEST_F(WorkerPoolTest, ThreeResidentWorkersTakeThreeOfFourTasksAndAOneShotWorkerTheFourth) {
  TestTask t0(u"zero", {Command(kRowBlock, 0)});
  TestTask t1(u"one", {Command(kRowBlock, 1)});
  TestTask t2(u"two", {Command(kRowBlock, 2)});
  TestTask t3(u"three", {Command(kRowBlock, 3)});
  Start({&t0.task(), &t1.task(), &t2.task(), &t3.task()}, 3);
  ASSERT_TRUE(StartIdleWorkers());
  ASSERT_EQ(LockedWorkerCount(), 3u);
  const std::vector<uint32_t> resident(ThePool.WorkerThreadIds, ThePool.WorkerThreadIds + 3);
  // A resident worker counts itself a moment after it has started.
  WaitUntil([] { return Idle() == 3; });

  for (uint32_t i = 0; i < 4; ++i) DispatchTask(i);
  commands_.WaitForCalls(4);  // all four run at the same time
  EXPECT_EQ(LockedWorkerCount(), 4u);
  EXPECT_EQ(Idle(), 0);
  int on_resident = 0;
  std::vector<uintptr_t> ran;
  for (const HandlerCall& call : commands_.Calls()) {
    on_resident += std::count(resident.begin(), resident.end(), call.thread);
    ran.push_back(call.argument);
  }
  EXPECT_EQ(on_resident, 3);
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<uintptr_t>{0, 1, 2, 3}));

  commands_.Release();
  // The one-shot worker leaves the arrays; the resident ones wait again.
  WaitUntil([] { return LockedWorkerCount() == 3 && Idle() == 3; });
  EXPECT_TRUE(std::equal(resident.begin(), resident.end(), ThePool.WorkerThreadIds));
  EXPECT_TRUE(StopAllWorkers(kStopWait));
  ExpectEmptyPool();
  EXPECT_EQ(log_.Entries().size(), 4u);  // the four start lines
  EXPECT_FALSE(AnyTerminatedLine());
}

TEST_F(WorkerPoolTest, WithoutResidentWorkersEachRunGetsAOneShotWorkerThatLeavesTheArrays) {
  TestTask task(u"single", {Command(kRowSucceed)}, 0);
  Start({&task.task()}, 0);
  ASSERT_TRUE(StartIdleWorkers());
  EXPECT_EQ(LockedWorkerCount(), 0u);
  DispatchTask(1);  // outside the table: nothing runs, nothing is logged
  for (size_t run = 1; run <= 2; ++run) {
    DispatchTask(0);
    commands_.WaitForCalls(run);
    WaitUntil([] { return LockedWorkerCount() == 0; });
  }
  EXPECT_EQ(commands_.Calls().size(), 2u);
  EXPECT_EQ(Idle(), 0);
  EXPECT_TRUE(StopAllWorkers(kStopWait));
  ExpectEmptyPool();
  EXPECT_TRUE(log_.Entries().empty());
}

TEST_F(WorkerPoolTest, WithThirtyTwoBusyWorkersADispatchIsDroppedAndLogged) {
  TestTask busy(u"busy", {Command(kRowBlock)}, 0);
  TestTask late(u"late", {Command(kRowSucceed)}, 0);
  Start({&busy.task(), &late.task()}, 0);
  ASSERT_TRUE(StartIdleWorkers());
  for (int i = 0; i < 32; ++i) DispatchTask(0);
  commands_.WaitForCalls(32);
  EXPECT_EQ(LockedWorkerCount(), 32u);

  DispatchTask(1);
  EXPECT_EQ(log_.Entries(), std::vector<Text>{u"can't execute task 'late'"});
  // Nobody took the slot, so the next dispatch would wait its full time.
  EXPECT_FALSE(ThePool.HandOffEvent->IsSignaled());

  commands_.Release();
  EXPECT_TRUE(StopAllWorkers(kStopWait));
  ExpectEmptyPool();
  EXPECT_TRUE(commands_.Arguments(kRowSucceed).empty());
  EXPECT_FALSE(AnyTerminatedLine());
}

// The service's stop event, seen by the pool for as long as this lives.
struct StopEventInstalled {
  explicit StopEventInstalled(Event* event) { ThePool.StopEvent = event; }
  ~StopEventInstalled() { ThePool.StopEvent = nullptr; }
};

TEST_F(WorkerPoolTest, OnceTheServiceStopsADispatchNoLongerWaitsForAHandOverNobodyTakes) {
  TestTask busy(u"busy", {Command(kRowBlock)}, 0);
  TestTask late(u"late", {Command(kRowSucceed)}, 0);
  Start({&busy.task(), &late.task()}, 0);
  Event stop(Event::Mode::kManualReset, false);
  const StopEventInstalled installed(&stop);
  ASSERT_TRUE(StartIdleWorkers());
  for (int i = 0; i < 32; ++i) DispatchTask(0);
  commands_.WaitForCalls(32);
  DispatchTask(1);  // dropped: nobody takes the slot from now on

  stop.Set();
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) DispatchTask(1);
  // Each would otherwise wait its full 10 s for the hand-over.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(9));
  EXPECT_EQ(log_.Count(u"can't execute task 'late'"), 4);

  commands_.Release();
  EXPECT_TRUE(StopAllWorkers(kStopWait));
  ExpectEmptyPool();
  EXPECT_TRUE(commands_.Arguments(kRowSucceed).empty());
}

TEST_F(WorkerPoolTest, AHandOverStillWaitingForItsWorkerIsNotOverwrittenDuringTheStop) {
  TestTask first(u"first", {Command(kRowSucceed, 1)}, 0);
  TestTask second(u"second", {Command(kRowSucceed, 2)}, 0);
  Start({&first.task(), &second.task()}, 0);
  Event stop(Event::Mode::kManualReset, false);
  const StopEventInstalled installed(&stop);
  ASSERT_TRUE(StartIdleWorkers());
  // A resident worker counted as idle but not yet woken: the hand-over of
  // 'first' waits for it.
  ThePool.IdleWorkerCount.fetch_add(1);
  DispatchTask(0);
  stop.Set();  // the dispatches that follow no longer wait
  DispatchTask(1);
  DispatchTask(1);
  ASSERT_NE(ThePool.PendingRun.load(), nullptr);
  EXPECT_EQ(&ThePool.PendingRun.load()->task, &TheConfiguration.TaskTable[0]);
  EXPECT_EQ(log_.Count(u"can't execute task 'second'"), 2);

  // The late worker takes 'first' and runs it once; 'second' never runs.
  ThePool.IdleWorkerCount.fetch_sub(1);
  ThePool.WorkEvent->Reset();
  ThePool.PoolLock->Enter();
  ThePool.WorkerHandles[0].Start([](void*) { WorkerMain(kOneShotWorker); }, nullptr, &ThePool.WorkerThreadIds[0]);
  ThePool.WorkerCount = 1;
  ThePool.PoolLock->Leave();
  commands_.WaitForCalls(1);
  WaitUntil([] { return LockedWorkerCount() == 0; });
  EXPECT_EQ(commands_.Arguments(kRowSucceed), std::vector<uintptr_t>{1});
  EXPECT_TRUE(StopAllWorkers(kStopWait));
  ExpectEmptyPool();
}

TEST_F(WorkerPoolTest, TheSameTaskDispatchedTwiceRunsTwiceAtOnceWithItsOwnContexts) {
  static const char16_t kUser[] = u"operator";
  TestTask twice(u"twice", {Account(kKwAppUser, kUser), Command(kRowBlock), Command(kRowKeepsStatus)}, 0);
  Start({&twice.task()}, 1);
  ASSERT_TRUE(StartIdleWorkers());
  WaitUntil([] { return Idle() == 1; });
  DispatchTask(0);  // to the resident worker
  DispatchTask(0);  // to a one-shot worker
  commands_.WaitForCalls(2);
  const std::vector<HandlerCall> blocked = commands_.Calls();
  ASSERT_EQ(blocked.size(), 2u);
  EXPECT_NE(blocked[0].thread, blocked[1].thread);
  EXPECT_NE(blocked[0].context, blocked[1].context);
  for (const HandlerCall& call : blocked) {
    EXPECT_EQ(call.errorlevel, 1u);
    EXPECT_EQ(call.result, 0u);
    EXPECT_EQ(call.appuser, kUser);
  }

  // Each blocked handler left its own mark in its context; each run's next
  // step sees its own mark only.
  commands_.Release();
  commands_.WaitForCalls(4);
  std::vector<uint32_t> marks;
  for (const HandlerCall& after : commands_.Calls()) {
    if (after.row != kRowKeepsStatus) continue;
    const auto same_run = std::find_if(blocked.begin(), blocked.end(),
                                       [&](const HandlerCall& b) { return b.thread == after.thread; });
    ASSERT_NE(same_run, blocked.end());
    EXPECT_EQ(after.context, same_run->context);
    marks.push_back(after.result);
  }
  std::sort(marks.begin(), marks.end());
  EXPECT_EQ(marks, (std::vector<uint32_t>{1, 2}));
  EXPECT_TRUE(StopAllWorkers(kStopWait));
  ExpectEmptyPool();
}

TEST_F(WorkerPoolTest, AStopWithOnlyIdleWorkersEndsThemAllAndWritesNothing) {
  Start({}, 3);
  ASSERT_TRUE(StartIdleWorkers());
  WaitUntil([] { return Idle() == 3; });
  EXPECT_TRUE(StopAllWorkers(kStopWait));
  ExpectEmptyPool();
  EXPECT_TRUE(log_.Entries().empty());
}

TEST_F(WorkerPoolTest, AStopBetweenTwoStepsCutsTheTaskOffWithItsOwnLine) {
  TestTask task(u"between", {Command(kRowBlock), Command(kRowSucceed)}, LogStart | LogEnd);
  Start({&task.task()}, 1);
  ASSERT_TRUE(StartIdleWorkers());
  DispatchTask(0);
  commands_.WaitForCalls(1);
  bool all_ended = false;
  std::thread stopper([&] { all_ended = StopAllWorkers(kStopWait); });
  WaitUntil([] { return ThePool.TerminateEvent->IsSignaled(); });
  commands_.Release();  // the step ends; the check before the next one stops the run
  stopper.join();
  EXPECT_TRUE(all_ended);
  ExpectEmptyPool();
  EXPECT_TRUE(commands_.Arguments(kRowSucceed).empty());
  const std::vector<Text> expected = {u"task 'between' started.", u"  task 'between' terminated"};
  EXPECT_EQ(log_.Entries(), expected);
}

}  // namespace
}  // namespace tovrin
