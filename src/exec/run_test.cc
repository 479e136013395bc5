#include "exec/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "base/testing.h"
#include "exec/exec_testing.h"
#include "exec/interpreter.h"
#include "exec/worker_pool.h"
#include "history/run_history.h"
#include "history/run_history_reader.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

using RunTest = PoolTest;

constexpr FileTime kT0 = 134'000'000'000'000'000;
// Due moments a second apart: records keep milliseconds.
constexpr FileTime kSecond = 10'000'000;

// Each kind of run leaves its record: the on-start task, a job that ends,
// one that finds every worker busy, and runs cut off by a stop.
TEST_F(RunTest, EveryRunThroughThePoolLeavesOneRecordOfItsJobAndOutcome) {
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  TestTask ok(u"ok", {Command(kRowSetResult, 7)}, 0);
  TestTask busy(u"busy", {Command(kRowBlock), Command(kRowSucceed)}, 0);
  TestTask late(u"late", {Command(kRowSucceed)}, 0);
  Start({&ok.task(), &busy.task(), &late.task()}, 0);
  OpenRunHistory(path);
  // Each run brings its job's key from the configuration it runs under.
  const JobKey keys[] = {
      {"ok", "schedule of job 1", ""}, {"busy", "schedule of job 2", ""}, {"late", "schedule of job 3", ""}};
  ASSERT_TRUE(StartIdleWorkers());

  DispatchTask(0, OnStartRunOrigin(kT0));
  commands_.WaitForCalls(1);
  WaitUntil([] { return LockedWorkerCount() == 0; });
  DispatchTask(0, JobRunOrigin(1, kT0 + 1 * kSecond, nullptr, &keys[0]));
  commands_.WaitForCalls(2);
  WaitUntil([] { return LockedWorkerCount() == 0; });
  for (int i = 0; i < 32; ++i) DispatchTask(1, JobRunOrigin(2, kT0 + 2 * kSecond, nullptr, &keys[1]));
  commands_.WaitForCalls(34);
  DispatchTask(2, JobRunOrigin(3, kT0 + 3 * kSecond, nullptr, &keys[2]));  // no worker left

  std::thread stopper([] { StopAllWorkers(kStopWait); });
  WaitUntil([] { return ThePool.TerminateEvent->IsSignaled(); });
  commands_.Release();
  stopper.join();
  CloseRunHistory();

  const RunHistoryContents history = ReadRunHistory(path);
  EXPECT_EQ(history.skipped, 0u);
  ASSERT_EQ(history.records.size(), 35u);
  const RunRecord& on_start = history.records[0];
  EXPECT_TRUE(on_start.on_start());
  EXPECT_EQ(on_start.task, "ok");
  EXPECT_EQ(on_start.schedule, "");
  EXPECT_EQ(on_start.due, kT0);
  EXPECT_EQ(on_start.outcome, RunOutcome::kSucceeded);
  EXPECT_EQ(on_start.result, 7u);

  const RunRecord& job = history.records[1];
  EXPECT_EQ(job.job, 1u);
  EXPECT_EQ(job.schedule, "schedule of job 1");
  EXPECT_EQ(job.due, kT0 + 1 * kSecond);
  EXPECT_EQ(job.outcome, RunOutcome::kSucceeded);
  EXPECT_EQ(job.errorlevel, 0u);
  EXPECT_EQ(job.result, 7u);
  EXPECT_LE(job.start, job.end);

  const RunRecord& dropped = history.records[2];
  EXPECT_EQ(dropped.job, 3u);
  EXPECT_EQ(dropped.task, "late");
  EXPECT_EQ(dropped.schedule, "schedule of job 3");
  EXPECT_EQ(dropped.due, kT0 + 3 * kSecond);
  EXPECT_EQ(dropped.outcome, RunOutcome::kNotStarted);
  EXPECT_EQ(dropped.start, dropped.end);

  // Each cut-off run carries its own context: the how-manieth block it was.
  std::vector<uint32_t> results;
  for (size_t i = 3; i < history.records.size(); ++i) {
    const RunRecord& cut = history.records[i];
    EXPECT_EQ(cut.job, 2u);
    EXPECT_EQ(cut.task, "busy");
    EXPECT_EQ(cut.schedule, "schedule of job 2");
    EXPECT_EQ(cut.due, kT0 + 2 * kSecond);
    EXPECT_EQ(cut.outcome, RunOutcome::kTerminated);
    results.push_back(cut.result);
  }
  std::sort(results.begin(), results.end());
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(results[i], i + 1);
}

TEST_F(RunTest, WithoutAHistoryNoRunReadsTheClock) {
  TestTask task(u"t", {});
  EXPECT_FALSE(RunHistoryKept());
  tovrin::Run run(task.task(), {});
  EXPECT_FALSE(RunTask(run));
  EXPECT_EQ(run.start, 0);
}

// Every way a run can end, and the outcome its record gives it.
TEST(RunOutcomeTest, HowARunEndedDecidesItsOutcome) {
  const struct {
    RunEnding ending;
    CutReason reason;
    bool failed;
    RunOutcome outcome;
  } cases[] = {
      {RunEnding::kToEnd, CutReason::kNone, false, RunOutcome::kSucceeded},
      {RunEnding::kToEnd, CutReason::kNone, true, RunOutcome::kFailed},
      {RunEnding::kByExit, CutReason::kNone, false, RunOutcome::kSucceeded},
      {RunEnding::kByExit, CutReason::kNone, true, RunOutcome::kFailed},
      // A cut that came after the run's last step does not change its end.
      {RunEnding::kToEnd, CutReason::kStop, false, RunOutcome::kSucceeded},
      {RunEnding::kCutOff, CutReason::kStop, true, RunOutcome::kTerminated},
      {RunEnding::kCutOff, CutReason::kTimeLimit, false, RunOutcome::kTimedOut},
      {RunEnding::kCutOff, CutReason::kReplaced, false, RunOutcome::kReplaced},
      {RunEnding::kGivenUp, CutReason::kStop, false, RunOutcome::kTerminated},
      {RunEnding::kNotStarted, CutReason::kNone, false, RunOutcome::kNotStarted},
      {RunEnding::kSkipped, CutReason::kNone, false, RunOutcome::kSkipped},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutcomeOf(c.ending, c.reason, c.failed), c.outcome)
        << static_cast<int>(c.ending) << " " << static_cast<int>(c.reason) << " " << c.failed;
  }
}

}  // namespace
}  // namespace tovrin
