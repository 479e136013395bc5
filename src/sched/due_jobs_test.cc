#include "sched/due_jobs.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/sync.h"
#include "sched/sched_testing.h"

namespace tovrin {
namespace {

using testing::Cron;
using testing::Utc;

constexpr FileTime kMinute = kTicksPerMinute;

Job Periodic(FileTime start, FileTime period, bool resume = true) {
  Job job;
  job.start = start;
  job.period = period;
  job.flags = resume ? ResumeForRun : 0;
  job.task = 0;
  return job;
}

Job CronJob(const char* spec) {
  Job job;
  job.cron = Cron(spec);
  job.flags = ResumeForRun | HasCron;
  job.task = 0;
  return job;
}

std::vector<uint32_t> Listed(const DueList& list) {
  return std::vector<uint32_t>(list.jobs, list.jobs + list.count);
}

// The service main's view: TheConfiguration holds the jobs, NextDueTime is
// "now" for the next selection, and a real timer is armed.
class Selection : public ::testing::Test {
 protected:
  void TearDown() override {
    TheConfiguration.JobTable = nullptr;
    TheConfiguration.JobCount = 0;
    NextDueTime = 0;
  }
  void Load(std::vector<Job> jobs) {
    jobs_ = std::move(jobs);
    TheConfiguration.JobTable = jobs_.data();
    TheConfiguration.JobCount = static_cast<uint32_t>(jobs_.size());
    StartSchedule(TheConfiguration);
  }
  // What the selections moved for job `i`.
  const JobSchedule& ScheduleOf(uint32_t i) const { return CurrentSchedules()[i]; }
  // Selects as the service does, counting from `now`.
  void SelectFrom(FileTime now) {
    NextDueTime = now;
    SelectDueJobs(timer_, list_, true);
  }

  std::vector<Job> jobs_;
  WakeTimer timer_;
  DueList list_;
};

TEST(NextPeriodicTime, IsTheGridPointAfterNow) {
  const FileTime start = Utc(2025, 6, 2, 10, 0);
  const FileTime minute = kMinute;
  EXPECT_EQ(NextPeriodicTime(start + 5 * minute + 30 * kTicksPerSecond, start, minute),
            start + 6 * minute);
  EXPECT_EQ(NextPeriodicTime(start, start, minute), start + minute);
  EXPECT_EQ(NextPeriodicTime(start + 6 * minute, start, minute), start + 7 * minute);
  EXPECT_EQ(NextPeriodicTime(start + 6 * minute - 1, start, minute), start + 6 * minute);
  // Without a start the grid counts from 1601: every day at 00:00 UTC.
  EXPECT_EQ(NextPeriodicTime(Utc(2025, 6, 2, 10, 0), 0, kTicksPerDay), Utc(2025, 6, 3, 0, 0));
}

TEST_F(Selection, EmptyTableListsNothingAndLeavesTheTimer) {
  Load({});
  SelectFrom(Utc(2025, 6, 2, 10, 0));
  EXPECT_EQ(list_.count, 0u);
  EXPECT_EQ(NextDueTime, 0);
  EXPECT_EQ(timer_.armed_due(), 0);
  SelectDueJobs(timer_, list_, false);  // re-arming with nothing due does nothing
  EXPECT_EQ(timer_.armed_due(), 0);
}

TEST_F(Selection, ArmsForTheDueMomentPlusMargin) {
  const FileTime start = Utc(2025, 6, 2, 10, 0);
  Load({Periodic(start, kMinute)});
  SelectFrom(start + 5 * kMinute + 30 * kTicksPerSecond);
  EXPECT_EQ(Listed(list_), (std::vector<uint32_t>{0}));
  EXPECT_EQ(NextDueTime, start + 6 * kMinute + 5'000);
  EXPECT_EQ(timer_.armed_due(), NextDueTime);
  EXPECT_TRUE(timer_.armed_wake());
}

TEST_F(Selection, TiesInTableOrderWithTheirResumeFlag) {
  const FileTime start = Utc(2025, 6, 2, 10, 0);
  Load({Periodic(start, 10 * kMinute, false), Periodic(start, 5 * kMinute, false),
        Periodic(start, 10 * kMinute, true)});
  SelectFrom(start + kMinute);
  EXPECT_EQ(Listed(list_), (std::vector<uint32_t>{1}));
  EXPECT_FALSE(list_.resume);
  EXPECT_FALSE(timer_.armed_wake());
  SelectDueJobs(timer_, list_, false);
  EXPECT_FALSE(timer_.armed_wake());

  SelectFrom(start + 6 * kMinute);
  EXPECT_EQ(Listed(list_), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_TRUE(list_.resume);
  EXPECT_TRUE(timer_.armed_wake());
  // Re-arming keeps the list, the moment and the resume flag.
  timer_.Arm(1, false);
  SelectDueJobs(timer_, list_, false);
  EXPECT_EQ(Listed(list_), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(timer_.armed_due(), start + 10 * kMinute + 5'000);
  EXPECT_TRUE(timer_.armed_wake());
}

TEST_F(Selection, TwentyFifthJobIsPutOffTwoSeconds) {
  const FileTime at = Utc(2025, 6, 2, 10, 0);
  std::vector<Job> jobs;
  for (int i = 0; i < 26; ++i) jobs.push_back(Periodic(at, 10 * kMinute));
  Load(jobs);
  SelectFrom(at + kMinute);
  ASSERT_EQ(list_.count, 24u);
  for (uint32_t i = 0; i < 24; ++i) EXPECT_EQ(list_.jobs[i], i);
  EXPECT_EQ(ScheduleOf(23).start, at);
  EXPECT_EQ(ScheduleOf(24).start, at + 2 * kTicksPerSecond);
  EXPECT_EQ(ScheduleOf(25).start, at + 2 * kTicksPerSecond);
  EXPECT_EQ(jobs_[24].start, at) << "the job as read stays as read";

  // The next selection, from the dispatched moment, lists the two put off.
  SelectDueJobs(timer_, list_, true);
  EXPECT_EQ(Listed(list_), (std::vector<uint32_t>{24, 25}));
  EXPECT_EQ(NextDueTime, at + 10 * kMinute + 2 * kTicksPerSecond + 5'000);
  // Their grid stays moved by the two seconds.
  SelectDueJobs(timer_, list_, true);
  EXPECT_EQ(list_.count, 24u);
  EXPECT_EQ(NextDueTime, at + 20 * kMinute + 5'000);
}

TEST_F(Selection, OnlyJobsTyingWithTheFinalMomentArePutOff) {
  const FileTime at = Utc(2025, 6, 2, 10, 0);
  std::vector<Job> jobs;
  for (int i = 0; i < 25; ++i) jobs.push_back(Periodic(at, 10 * kMinute));
  jobs.push_back(Periodic(at, 5 * kMinute));  // due earlier than the 25
  Load(jobs);
  SelectFrom(at + kMinute);
  EXPECT_EQ(Listed(list_), (std::vector<uint32_t>{25}));
  EXPECT_EQ(ScheduleOf(24).start, at);
}

TEST_F(Selection, CronJobPutOffRunsTwoSecondsLate) {
  const FileTime at = Utc(2025, 6, 2, 10, 0);
  std::vector<Job> jobs;
  for (int i = 0; i < 24; ++i) jobs.push_back(Periodic(at, kMinute));
  jobs.push_back(CronJob("* * * * *"));
  Load(jobs);
  SelectFrom(at + 30 * kTicksPerSecond);
  ASSERT_EQ(list_.count, 24u);
  SelectDueJobs(timer_, list_, true);
  EXPECT_EQ(Listed(list_), (std::vector<uint32_t>{24}));
  EXPECT_EQ(NextDueTime, at + kMinute + 2 * kTicksPerSecond + 5'000);
  SelectDueJobs(timer_, list_, true);
  EXPECT_EQ(list_.count, 24u);
  EXPECT_EQ(NextDueTime, at + 2 * kMinute + 5'000);
}

std::vector<uint32_t> Range(uint32_t first, uint32_t end) {
  std::vector<uint32_t> jobs;
  for (uint32_t i = first; i < end; ++i) jobs.push_back(i);
  return jobs;
}

std::vector<uint32_t> Joined(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 24 jobs every second and 2 every other second: the two put off are due
// again on the same grid, where the list is again full. They come first at
// the moment they were put off to, and the last two of the 24 wait instead.
TEST_F(Selection, PutOffJobsComeFirstAtTheMomentTheyWerePutOffTo) {
  const FileTime at = Utc(2025, 6, 2, 10, 0);
  const FileTime second = kTicksPerSecond;
  std::vector<Job> jobs;
  for (int i = 0; i < 24; ++i) jobs.push_back(Periodic(at, second));
  for (int i = 0; i < 2; ++i) jobs.push_back(Periodic(at, 2 * second));
  Load(jobs);
  struct Step {
    FileTime due;
    std::vector<uint32_t> listed;
  } steps[] = {
      {at, Range(0, 24)},
      {at + second, Range(0, 24)},
      {at + 2 * second, Joined({24, 25}, Range(0, 22))},
      {at + 3 * second, Range(0, 22)},
      {at + 4 * second, Joined({22, 23}, Range(0, 22))},
      {at + 5 * second, Range(0, 24)},
      {at + 6 * second, Joined({24, 25}, Range(0, 22))},
  };
  SelectFrom(at - second);
  for (const Step& step : steps) {
    SCOPED_TRACE((step.due - at) / second);
    EXPECT_EQ(list_.moment, step.due);
    EXPECT_EQ(NextDueTime, step.due + kDueMargin);
    EXPECT_EQ(Listed(list_), step.listed);
    SelectDueJobs(timer_, list_, true);
  }
  // The jobs as read stay as read: their identity does not move.
  for (uint32_t i = 0; i < 26; ++i) EXPECT_EQ(jobs_[i].start, at);
  EXPECT_EQ(ScheduleOf(24).start, at + 4 * second) << "put off twice, at +0 and at +4";
}

// More put off to one moment than the list holds: those waiting since the
// earliest moment come first, so none is put off for ever.
TEST_F(Selection, ThoseWaitingLongestComeFirst) {
  const FileTime at = Utc(2025, 6, 2, 10, 0);
  const FileTime second = kTicksPerSecond;
  std::vector<Job> jobs;
  for (int i = 0; i < 60; ++i) jobs.push_back(Periodic(at, second));
  Load(jobs);
  struct Step {
    FileTime due;
    std::vector<uint32_t> listed;
  } steps[] = {
      {at, Range(0, 24)},
      {at + second, Range(0, 24)},           // 24 to 59 wait for +2
      {at + 2 * second, Range(24, 48)},      // 48 to 59 wait on, 0 to 23 join them
      {at + 3 * second, Range(24, 48)},
      {at + 4 * second, Joined(Range(48, 60), Range(0, 12))},  // waiting since +0, then since +2
      {at + 5 * second, Joined(Range(0, 12), Range(48, 60))},
      {at + 6 * second, Range(12, 36)},      // since +2, then since +4
  };
  SelectFrom(at - second);
  for (const Step& step : steps) {
    SCOPED_TRACE((step.due - at) / second);
    EXPECT_EQ(list_.moment, step.due);
    EXPECT_EQ(Listed(list_), step.listed);
    SelectDueJobs(timer_, list_, true);
  }
}

// A job whose cron time and period both give it moments is put off like
// the others: it runs 2 seconds late, its grid moved by the two seconds.
TEST_F(Selection, CronAndPeriodJobPutOffRunsTwoSecondsLate) {
  const FileTime at = Utc(2025, 6, 2, 10, 0);
  std::vector<Job> jobs;
  for (int i = 0; i < 24; ++i) jobs.push_back(Periodic(at, kMinute));
  Job both = CronJob("* * * * *");
  both.start = at - 30 * kTicksPerSecond;
  both.period = 10 * kMinute;  // its grid lies at half past each minute
  jobs.push_back(both);
  Load(jobs);
  SelectFrom(at + 45 * kTicksPerSecond);
  ASSERT_EQ(list_.count, 24u);
  EXPECT_EQ(list_.moment, at + kMinute);
  SelectDueJobs(timer_, list_, true);
  EXPECT_EQ(Listed(list_), (std::vector<uint32_t>{24}));
  EXPECT_EQ(list_.moment, at + kMinute + 2 * kTicksPerSecond);
  EXPECT_EQ(ScheduleOf(24).start, both.start + 2 * kTicksPerSecond);
}

TEST_F(Selection, FailedCronSearchLeavesTheJobOut) {
  const FileTime at = Utc(2025, 6, 2, 10, 0);
  Job impossible = CronJob("0 0 30 2 *");
  impossible.start = at;
  impossible.period = kMinute;
  Load({impossible, Periodic(at, 7 * kMinute)});
  SelectFrom(at + kMinute);
  EXPECT_EQ(Listed(list_), (std::vector<uint32_t>{1}));
}

TEST_F(Selection, StartAheadIsDueAtItsStartAndOnceWithoutMore) {
  const FileTime now = Utc(2025, 6, 2, 10, 0);
  Job job = CronJob("* * * * *");
  job.start = now + 90 * kTicksPerSecond;  // not on a cron minute
  Load({job, Periodic(now + 10 * kMinute, 0)});
  SelectFrom(now);
  EXPECT_EQ(Listed(list_), (std::vector<uint32_t>{0}));
  EXPECT_EQ(NextDueTime, now + 90 * kTicksPerSecond + 5'000);
  SelectDueJobs(timer_, list_, true);  // the cron takes over
  EXPECT_EQ(NextDueTime, now + 2 * kMinute + 5'000);

  jobs_[0].flags = 0;  // no cron: only the start-only job remains
  SelectDueJobs(timer_, list_, true);
  EXPECT_EQ(Listed(list_), (std::vector<uint32_t>{1}));
  const FileTime armed = timer_.armed_due();
  SelectDueJobs(timer_, list_, true);
  EXPECT_EQ(list_.count, 0u);
  EXPECT_EQ(NextDueTime, 0);
  EXPECT_EQ(timer_.armed_due(), armed);
}

// The service main's loop against a real timer, with the clock standing 55
// minutes past the due moment: every passed occurrence is dispatched at
// once, one selection after the other, then the next future one is armed.
TEST_F(Selection, LateTimerCatchesUpThenWaitsForTheFuture) {
  const FileTime start = Utc(2025, 6, 2, 10, 0);
  Load({Periodic(start, 10 * kMinute)});
  SelectFrom(start + 30 * kTicksPerSecond);
  ASSERT_EQ(NextDueTime, start + 10 * kMinute + 5'000);

  Event stop(Event::Mode::kManualReset, false);
  Waitable* waits[] = {&stop, &timer_};
  const FileTime clock = NextDueTime + 55 * kMinute;
  std::vector<FileTime> dispatched;
  while (clock >= NextDueTime) {
    // Those moments lie in the past of the real clock: the timer has fired.
    ASSERT_EQ(WaitAny(waits, 2, 10'000), 1);
    dispatched.push_back(NextDueTime - 5'000);
    SelectDueJobs(timer_, list_, true);
  }
  std::vector<FileTime> expected;
  for (int i = 1; i <= 6; ++i) expected.push_back(start + i * 10 * kMinute);
  EXPECT_EQ(dispatched, expected);
  EXPECT_EQ(NextDueTime, start + 70 * kMinute + 5'000);
  EXPECT_EQ(timer_.armed_due(), NextDueTime);
}

}  // namespace
}  // namespace tovrin
