// A job's runs through the pool under its time limit and its overlap
// policy: what runs, on which worker, and what each run's record says.
#include "exec/job_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/testing.h"
#include "exec/exec_testing.h"
#include "exec/worker_pool.h"
#include "history/run_history.h"
#include "history/run_history_reader.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

constexpr FileTime kT0 = 134'000'000'000'000'000;
constexpr FileTime kSecond = 10'000'000;
constexpr uint32_t kLongSleepMs = 600'000;

// The pool with one job of task 0 under `overlap` and `timelimit`, and a
// run history to read back.
class JobDispatchTest : public PoolTest {
 protected:
  void StartJob(const TestTask& task, Overlap overlap, uint32_t timelimit = 0) {
    StartJob({&task.task()}, 1, overlap, timelimit);
  }
  // The job runs task 0 of `tasks`; `onfailure` is set on job_ beforehand.
  void StartJob(const std::vector<const Task*>& tasks, uint32_t workers, Overlap overlap, uint32_t timelimit = 0) {
    Start(tasks, workers);
    job_.task = 0;
    job_.period = kSecond;
    job_.overlap = overlap;
    job_.timelimit = timelimit;
    TheConfiguration.JobTable = &job_;
    TheConfiguration.JobCount = 1;
    UseConfiguration(BorrowConfiguration(TheConfiguration));
    OpenRunHistory(path_);
    ASSERT_TRUE(StartIdleWorkers());
  }
  void Due(int second) { DispatchJobRun(0, kT0 + second * kSecond); }
  // Dispatches the failure tasks' runs queued so far, as the service does
  // once their event is set.
  void DispatchFailureTasks() {
    ASSERT_EQ(ThePool.FailureEvent->Wait(kStopWait), WaitResult::kSignaled);
    ThePool.Failures.DispatchQueued();
  }
  // The kind, task and outcome of each record so far.
  std::vector<std::string> Runs() {
    std::vector<std::string> runs;
    for (const RunRecord& record : ReadRunHistory(path_).records) {
      runs.push_back(std::string(record.of_job() ? "job " : "onfailure ") + record.task + " " +
                     std::string(OutcomeText(record.outcome)));
    }
    return runs;
  }
  // The outcomes of the records so far, in the order they were written.
  std::vector<std::string> Outcomes() {
    std::vector<std::string> outcomes;
    for (const RunRecord& record : ReadRunHistory(path_).records) outcomes.emplace_back(OutcomeText(record.outcome));
    return outcomes;
  }
  void WaitForRecords(size_t count) {
    WaitUntil([&] { return ReadRunHistory(path_).records.size() >= count; });
  }
  void TearDown() override {
    PoolTest::TearDown();
    CloseRunHistory();
  }

  TempDir dir_;
  const Text path_ = dir_.File("runs.jsonl");
  Job job_;
};

// The limit cuts a wait short, the run is recorded timed out and the log
// says so in one line, as the stop's line is written.
TEST_F(JobDispatchTest, ARunPastItsTimeLimitIsCutOffAsTimedOut) {
  TestTask task(u"long", {Command(kRowSleepSignal, kLongSleepMs), Command(kRowSucceed)}, 0);
  StartJob(task, Overlap::kParallel, 1);
  Due(0);
  WaitForRecords(1);
  EXPECT_EQ(Outcomes(), std::vector<std::string>{"timed out"});
  EXPECT_TRUE(commands_.Arguments(kRowSucceed).empty()) << "the run stops at its next step";
  EXPECT_EQ(log_.Entries(), std::vector<Text>{u"  task 'long' timed out"});
  EXPECT_TRUE(StopAllWorkers(kStopWait));
}

TEST_F(JobDispatchTest, ARunWithinItsTimeLimitEndsAsUsual) {
  TestTask task(u"short", {Command(kRowSucceed)}, 0);
  StartJob(task, Overlap::kParallel, 3600);
  Due(0);
  WaitForRecords(1);
  EXPECT_EQ(Outcomes(), std::vector<std::string>{"succeeded"});
  EXPECT_TRUE(StopAllWorkers(kStopWait));
  EXPECT_TRUE(log_.Entries().empty());
}

TEST_F(JobDispatchTest, ParallelStartsEveryDueRun) {
  TestTask task(u"block", {Command(kRowBlock)}, 0);
  StartJob(task, Overlap::kParallel);
  for (int i = 0; i < 3; ++i) Due(i);
  commands_.WaitForCalls(3);
  EXPECT_EQ(ThePool.Runs.CountOfJob(1), 3u);
  commands_.Release();
  WaitForRecords(3);
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"succeeded", "succeeded", "succeeded"}));
  EXPECT_TRUE(StopAllWorkers(kStopWait));
}

TEST_F(JobDispatchTest, SkipRecordsEachRunDueWhileTheEarlierRuns) {
  TestTask task(u"block", {Command(kRowBlock)}, 0);
  StartJob(task, Overlap::kSkip);
  Due(0);
  commands_.WaitForCalls(1);
  Due(1);
  Due(2);
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"skipped", "skipped"}));
  EXPECT_EQ(ThePool.Runs.CountOfJob(1), 1u);
  commands_.Release();
  WaitForRecords(3);
  WaitUntil([] { return ThePool.Runs.CountOfJob(1) == 0; });
  Due(3);  // the earlier run is over: this one starts
  WaitForRecords(4);
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"skipped", "skipped", "succeeded", "succeeded"}));
  EXPECT_EQ(commands_.Calls().size(), 2u);
  const std::vector<RunRecord> records = ReadRunHistory(path_).records;
  EXPECT_EQ(records[0].due, kT0 + 1 * kSecond);
  EXPECT_FALSE(records[0].has_status) << "a skipped run has no status";
  EXPECT_TRUE(StopAllWorkers(kStopWait));
}

// One run waits at most, and the worker of the earlier run runs it next.
TEST_F(JobDispatchTest, QueueRunsOneWaitingRunAfterTheEarlierOnOnTheSameWorker) {
  TestTask task(u"block", {Command(kRowBlock)}, 0);
  StartJob(task, Overlap::kQueue);
  Due(0);
  commands_.WaitForCalls(1);
  Due(1);  // waits
  Due(2);  // one waits already
  EXPECT_EQ(Outcomes(), std::vector<std::string>{"skipped"});
  EXPECT_EQ(ReadRunHistory(path_).records[0].due, kT0 + 2 * kSecond);
  EXPECT_EQ(ThePool.Runs.CountOfJob(1), 1u);
  commands_.Release();
  WaitForRecords(3);
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"skipped", "succeeded", "succeeded"}));
  const std::vector<HandlerCall> calls = commands_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].thread, calls[1].thread);
  EXPECT_EQ(ReadRunHistory(path_).records[2].due, kT0 + 1 * kSecond);
  EXPECT_TRUE(StopAllWorkers(kStopWait));
}

// The earlier run is cut off and recorded replaced; the newer one starts
// only once it has ended, and under the limit it was dispatched with.
TEST_F(JobDispatchTest, ReplaceCutsTheEarlierRunOffAndThenStartsTheNewest) {
  TestTask task(u"long", {Command(kRowSleepSignal, kLongSleepMs)}, 0);
  StartJob(task, Overlap::kReplace);
  Due(0);
  commands_.WaitForCalls(1);
  job_.timelimit = 1;  // for the runs dispatched from now on
  Due(1);
  commands_.WaitForCalls(2);
  WaitForRecords(2);
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"replaced", "timed out"}));
  EXPECT_EQ(ReadRunHistory(path_).records[1].due, kT0 + 1 * kSecond);
  EXPECT_EQ(log_.Entries(), (std::vector<Text>{u"  task 'long' replaced", u"  task 'long' timed out"}));
  EXPECT_TRUE(StopAllWorkers(kStopWait));
}

TEST_F(JobDispatchTest, ReplaceOfARunThatIgnoresTheCutSkipsTheRunThatWaited) {
  TestTask task(u"block", {Command(kRowBlock)}, 0);
  StartJob(task, Overlap::kReplace);
  Due(0);
  commands_.WaitForCalls(1);
  Due(1);  // waits: the blocked command does not see the cut
  Due(2);  // takes its place
  EXPECT_EQ(Outcomes(), std::vector<std::string>{"skipped"});
  EXPECT_EQ(ReadRunHistory(path_).records[0].due, kT0 + 1 * kSecond);
  commands_.Release();
  WaitForRecords(3);
  // The earlier run came to its end by itself after the cut: its verdict
  // stands.
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"skipped", "succeeded", "succeeded"}));
  EXPECT_EQ(ReadRunHistory(path_).records[2].due, kT0 + 2 * kSecond);
  EXPECT_TRUE(StopAllWorkers(kStopWait));
}

// The earlier run ends while the stop is under way: the run that waited for
// it does not start.
TEST_F(JobDispatchTest, TheStopRecordsAWaitingRunAsNotStarted) {
  TestTask task(u"block", {Command(kRowBlock)}, 0);
  StartJob(task, Overlap::kQueue);
  Due(0);
  commands_.WaitForCalls(1);
  Due(1);
  bool all_ended = false;
  std::thread stopper([&] { all_ended = StopAllWorkers(kStopWait); });
  WaitUntil([] { return ThePool.TerminateEvent->IsSignaled(); });
  commands_.Release();
  stopper.join();
  EXPECT_TRUE(all_ended);
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"succeeded", "not started"}));
  EXPECT_EQ(commands_.Calls().size(), 1u);
}

// A run that fails calls its job's failure task once, which runs on a
// worker of its own with a record of its own; a failure task that fails
// calls nothing, and a run that succeeds calls nothing either (the stop,
// which would record a queued one as not started, finds none).
TEST_F(JobDispatchTest, AFailedRunCallsItsJobsFailureTaskOnce) {
  TestTask fails(u"fails", {Command(kRowFail)}, 0);
  TestTask notify(u"notify", {Command(kRowFail)}, 0);
  job_.onfailure = 1;
  StartJob({&fails.task(), &notify.task()}, 1, Overlap::kParallel);
  Due(0);
  DispatchFailureTasks();
  WaitForRecords(2);
  EXPECT_TRUE(StopAllWorkers(kStopWait));
  EXPECT_EQ(Runs(), (std::vector<std::string>{"job fails failed", "onfailure notify failed"}));
  const RunRecord failure = ReadRunHistory(path_).records[1];
  EXPECT_EQ(failure.job, 1u);
  EXPECT_EQ(failure.due, ReadRunHistory(path_).records[0].end) << "due when the failed run ended";
  EXPECT_FALSE(ThePool.FailureEvent->IsSignaled());
}

TEST_F(JobDispatchTest, ARunThatSucceedsCallsNoFailureTask) {
  TestTask works(u"works", {Command(kRowSucceed)}, 0);
  TestTask notify(u"notify", {Command(kRowSucceed)}, 0);
  job_.onfailure = 1;
  StartJob({&works.task(), &notify.task()}, 1, Overlap::kParallel);
  Due(0);
  WaitForRecords(1);
  EXPECT_TRUE(StopAllWorkers(kStopWait));
  EXPECT_EQ(Runs(), std::vector<std::string>{"job works succeeded"});
}

// The runs that never ran call it too: skipped by the overlap policy here,
// not started below. A failure task runs on a worker of its own; one that
// finds none free is not started, and waits for none.
TEST_F(JobDispatchTest, ASkippedRunCallsTheFailureTask) {
  TestTask block(u"block", {Command(kRowBlock)}, 0);
  TestTask notify(u"notify", {Command(kRowSucceed)}, 0);
  job_.onfailure = 1;
  StartJob({&block.task(), &notify.task()}, 2, Overlap::kSkip);
  Due(0);
  commands_.WaitForCalls(1);
  Due(1);
  DispatchFailureTasks();
  WaitForRecords(2);
  EXPECT_EQ(Runs(), (std::vector<std::string>{"job block skipped", "onfailure notify succeeded"}));
  commands_.Release();
  EXPECT_TRUE(StopAllWorkers(kStopWait));
}

TEST_F(JobDispatchTest, AFailureTaskWithoutAFreeWorkerIsNotStarted) {
  TestTask block(u"block", {Command(kRowBlock)}, 0);
  TestTask notify(u"notify", {Command(kRowSucceed)}, 0);
  job_.onfailure = 1;
  StartJob({&block.task(), &notify.task()}, 0, Overlap::kSkip);
  // Every worker busy with a run outside the job's policy: its due run is
  // not started either, and calls the failure task.
  for (uint32_t i = 0; i < kMaxWorkers; ++i) DispatchTask(0, JobRunOrigin(1, kT0));
  commands_.WaitForCalls(kMaxWorkers);
  Due(1);
  // The publish after one that no worker took waits its whole hand-over
  // time first, as every dispatch does; the test does not.
  ThePool.HandOffEvent->Set();
  DispatchFailureTasks();
  EXPECT_EQ(Runs(), (std::vector<std::string>{"job block not started", "onfailure notify not started"}));
  EXPECT_EQ(log_.Count(u"can't execute task 'block'"), 1);
  EXPECT_EQ(log_.Count(u"can't execute task 'notify'"), 1);
  commands_.Release();
  EXPECT_TRUE(StopAllWorkers(kStopWait));
}

}  // namespace
}  // namespace tovrin
