// The catch-up policies: what the selection starts when it finds jobs late
// after a sleep or a jump of the clock, what the preview of a wake-up shows,
// and what is owed at start after the service was not running.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "base/local_time.h"
#include "base/sync.h"
#include "config/config_listing.h"
#include "sched/due_jobs.h"
#include "sched/sched_testing.h"
#include "sched/schedule_preview.h"
#include "sched/start_catch_up.h"
#include "sched/wake_preview.h"

namespace tovrin {
namespace {

using testing::Cron;
using testing::Utc;
using testing::ZoneScope;

constexpr FileTime kMinute = kTicksPerMinute;
constexpr FileTime kSecond = kTicksPerSecond;

Job Periodic(FileTime start, FileTime period, CatchUp policy) {
  Job job;
  job.start = start;
  job.period = period;
  job.task = 0;
  job.catchup = policy;
  return job;
}

Job CronJob(const char* spec, CatchUp policy) {
  Job job;
  job.cron = Cron(spec);
  job.flags = ResumeForRun | HasCron;
  job.task = 0;
  job.catchup = policy;
  return job;
}

// A dispatch written as minutes after the table's base moment and the job.
using Dispatched = std::pair<int64_t, uint32_t>;

std::vector<Dispatched> RunsAfter(FileTime base, const std::vector<WakeDispatch>& dispatches) {
  std::vector<Dispatched> runs;
  for (const WakeDispatch& d : dispatches) runs.push_back({(d.due - base) / kMinute, d.job});
  return runs;
}

// Monday 2 June 2025, 10:00 UTC. The cron fields below match the same
// instants in every zone whose offset is a whole quarter of an hour.
const FileTime kBase = Utc(2025, 6, 2, 10, 0);

TEST(CatchUpSelection, EachPolicyAfterAJumpOfTheClock) {
  const Job every10 = Periodic(kBase, 10 * kMinute, CatchUp::kAll);
  const Job quarter = CronJob("*/15 * * * *", CatchUp::kAll);
  auto with = [](Job job, CatchUp policy) {
    job.catchup = policy;
    return job;
  };
  // Once, at base + 35 minutes; no period, no cron.
  const Job once = Periodic(kBase + 35 * kMinute, 0, CatchUp::kAll);
  struct Case {
    const char* name;
    std::vector<Job> jobs;
    FileTime from;  // the last selection, made with the clock there
    FileTime wake;  // the clock when the timer fires
    std::vector<Dispatched> runs;
    int64_t next;  // minutes after base; -1: no job has a time left
  } cases[] = {
      {"periodic all: every passed moment in turn", {every10}, kBase + kSecond, kBase + 55 * kMinute,
       {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}}, 60},
      {"periodic last: one run, at the latest passed moment", {with(every10, CatchUp::kLast)}, kBase + kSecond,
       kBase + 55 * kMinute, {{50, 0}}, 60},
      {"periodic none: nothing until the future", {with(every10, CatchUp::kNone)}, kBase + kSecond,
       kBase + 55 * kMinute, {}, 60},
      {"cron all", {quarter}, kBase, kBase + 80 * kMinute, {{15, 0}, {30, 0}, {45, 0}, {60, 0}, {75, 0}}, 90},
      {"cron last", {with(quarter, CatchUp::kLast)}, kBase, kBase + 80 * kMinute, {{75, 0}}, 90},
      {"cron none", {with(quarter, CatchUp::kNone)}, kBase, kBase + 80 * kMinute, {}, 90},
      {"late within the grace is no miss", {with(every10, CatchUp::kNone), with(every10, CatchUp::kLast)},
       kBase + kSecond, kBase + 10 * kMinute + 4 * kSecond, {{10, 0}, {10, 1}}, 20},
      {"none, once late, skips a moment within the grace too", {with(every10, CatchUp::kNone)},
       kBase + kSecond, kBase + 50 * kMinute + 4 * kSecond, {}, 60},
      {"last: the latest moment may lie within the grace", {with(every10, CatchUp::kLast)}, kBase + kSecond,
       kBase + 50 * kMinute + 4 * kSecond, {{50, 0}}, 60},
      {"start only: last runs it once, none drops it", {with(once, CatchUp::kLast), with(once, CatchUp::kNone)},
       kBase, kBase + 3 * 60 * kMinute, {{35, 0}}, -1},
      {"the policies side by side, all unchanged among them",
       {every10, with(quarter, CatchUp::kLast), with(every10, CatchUp::kNone)}, kBase + kSecond,
       kBase + 52 * kMinute,
       {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {45, 1}, {50, 0}}, 60},
      {"a jump of days: one run for thousands of moments", {with(quarter, CatchUp::kLast)}, kBase,
       kBase + 9 * 24 * 60 * kMinute + 7 * kMinute, {{9 * 24 * 60, 0}}, 9 * 24 * 60 + 15},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileTime next;
    DueList next_list;
    const std::vector<WakeDispatch> dispatches = WakeDispatches(c.jobs, c.from, c.wake, 1000, &next, &next_list);
    EXPECT_EQ(RunsAfter(kBase, dispatches), c.runs);
    EXPECT_EQ(next == 0 ? -1 : (next - kBase) / kMinute, c.next);
  }
}

// Without a late clock the policies change nothing: the selection of the
// original language, job for job.
TEST(CatchUpSelection, OnTimeSelectionsIgnoreThePolicies) {
  for (const CatchUp policy : {CatchUp::kLast, CatchUp::kNone}) {
    std::vector<Job> plain = {Periodic(kBase, 10 * kMinute, CatchUp::kAll), CronJob("*/15 * * * *", CatchUp::kAll)};
    std::vector<Job> with_policy = plain;
    for (Job& job : with_policy) job.catchup = policy;
    std::vector<JobSchedule> plain_schedules = SchedulesAsRead(plain.data(), 2);
    std::vector<JobSchedule> policy_schedules = SchedulesAsRead(with_policy.data(), 2);
    FileTime now = kBase;
    for (int i = 0; i < 20; ++i) {
      DueList a, b;
      const FileTime due_a = SelectDue(plain.data(), plain_schedules.data(), 2, now, &a);
      const FileTime due_b =
          SelectDue(with_policy.data(), policy_schedules.data(), 2, now, now + kCatchUpGrace, &b);
      ASSERT_EQ(due_a, due_b);
      ASSERT_EQ(std::vector<uint32_t>(a.jobs, a.jobs + a.count), std::vector<uint32_t>(b.jobs, b.jobs + b.count));
      now = due_a + kDueMargin;
    }
  }
}

#define USE_ZONE(name)  \
  ZoneScope zone(name); \
  if (!zone.active()) GTEST_SKIP() << "the process's zone is not " name

std::vector<Text> MomentsOf(const std::vector<WakeDispatch>& dispatches) {
  std::vector<Text> moments;
  for (const WakeDispatch& d : dispatches) moments.push_back(MomentText(d.due) + u" " + DecimalText(d.job));
  return moments;
}

FileTime Local(int year, int month, int day, int hour, int minute) {
  FileTime utc = 0;
  EXPECT_TRUE(LocalToUtc(CalendarTime(year, month, day, hour, minute, 0), &utc));
  return utc;
}

// A sleep across each change of the offset: the skipped 02:30 of the
// spring is due once at the change, and the repeated hour of the autumn
// holds two moments of an hourly job; the policies count them as such.
TEST(ZonedBerlinCatchUp, SleepAcrossTheChanges) {
  USE_ZONE("Europe/Berlin");
  std::vector<Job> spring = {CronJob("30 2 * * *", CatchUp::kAll), CronJob("30 2 * * *", CatchUp::kLast),
                             CronJob("30 2 * * *", CatchUp::kNone)};
  FileTime next;
  DueList list;
  EXPECT_EQ(MomentsOf(WakeDispatches(spring, Local(2025, 3, 29, 22, 0), Local(2025, 3, 31, 9, 0), 100, &next, &list)),
            (std::vector<Text>{u"2025-03-30T03:00:00+02:00 0", u"2025-03-31T02:30:00+02:00 0",
                               u"2025-03-31T02:30:00+02:00 1"}));
  EXPECT_EQ(MomentText(next), u"2025-04-01T02:30:00+02:00");
  EXPECT_EQ(list.count, 3u);

  std::vector<Job> autumn = {CronJob("0 * * * *", CatchUp::kAll), CronJob("0 * * * *", CatchUp::kLast),
                             CronJob("0 * * * *", CatchUp::kNone)};
  const FileTime from = Local(2025, 10, 26, 0, 30);
  const FileTime wake = Local(2025, 10, 26, 3, 30);
  EXPECT_EQ(MomentsOf(WakeDispatches(autumn, from, wake, 100, &next, &list)),
            (std::vector<Text>{u"2025-10-26T01:00:00+02:00 0", u"2025-10-26T02:00:00+02:00 0",
                               u"2025-10-26T02:00:00+01:00 0", u"2025-10-26T03:00:00+01:00 0",
                               u"2025-10-26T03:00:00+01:00 1"}));
  EXPECT_EQ(MomentText(next), u"2025-10-26T04:00:00+01:00");
}

// The service main's own functions, against a real timer and the real
// clock: the list chosen before the "sleep" (moments that now lie in the
// past) is made again when the timer fires, and the dispatches are those
// that the preview of the same wake-up shows.
class LateTimer : public ::testing::Test {
 protected:
  void TearDown() override {
    TheConfiguration.JobTable = nullptr;
    TheConfiguration.JobCount = 0;
    NextDueTime = 0;
  }
};

TEST_F(LateTimer, ServiceDispatchesWhatThePreviewShows) {
  const FileTime clock = CurrentUtc();
  const FileTime from = clock - 57 * kMinute;
  std::vector<Job> jobs = {Periodic(from - kSecond, 10 * kMinute, CatchUp::kAll),
                           Periodic(from - 2 * kSecond, 10 * kMinute, CatchUp::kAll),
                           Periodic(from - 3 * kSecond, 25 * kMinute, CatchUp::kAll)};
  std::vector<Job> preview = jobs;
  preview[1].catchup = CatchUp::kLast;
  preview[2].catchup = CatchUp::kNone;
  FileTime next;
  DueList next_list;
  const std::vector<WakeDispatch> expected = WakeDispatches(preview, from, clock, 100, &next, &next_list);
  ASSERT_EQ(expected.size(), 6u);  // job 0 five times, job 1 once

  // The selection before the sleep, made while every policy was all (so
  // that the late clock does not yet count), then the policies as read.
  TheConfiguration.JobTable = jobs.data();
  TheConfiguration.JobCount = static_cast<uint32_t>(jobs.size());
  StartSchedule(TheConfiguration);
  WakeTimer timer;
  DueList due;
  NextDueTime = from;
  SelectDueJobs(timer, due, true);
  jobs[1].catchup = CatchUp::kLast;
  jobs[2].catchup = CatchUp::kNone;

  Event stop(Event::Mode::kManualReset, false);
  Waitable* waits[] = {&stop, &timer};
  std::vector<WakeDispatch> dispatched;
  while (NextDueTime != 0 && NextDueTime <= CurrentUtc()) {
    ASSERT_EQ(WaitAny(waits, 2, 10'000), 1);
    if (!CatchUpAfterLateTimer(timer, due)) continue;
    for (uint32_t i = 0; i < due.count; ++i) dispatched.push_back({due.moment, due.jobs[i]});
    SelectDueJobs(timer, due, true);
  }
  EXPECT_EQ(RunsAfter(from, dispatched), RunsAfter(from, expected));
  EXPECT_EQ(NextDueTime, next + kDueMargin);
  EXPECT_EQ(timer.armed_due(), NextDueTime);
}

// Across a restart: a daily job with the policy last that was due while the
// service was not running runs once right after start, for its latest
// missed moment; only with a record of it in the history.
TEST(StartCatchUp, MissedDailyMomentWithAndWithoutHistory) {
  const FileTime three = Utc(2025, 6, 2, 3, 0);  // the daily moment, 03:00 UTC
  Task tasks[1];
  char16_t name[] = u"backup";
  tasks[0].name = name;
  Job daily = Periodic(Utc(2025, 1, 1, 3, 0), kTicksPerDay, CatchUp::kLast);
  Job all = daily;
  all.catchup = CatchUp::kAll;
  Job none = daily;
  none.catchup = CatchUp::kNone;
  Job edited = daily;
  edited.start = Utc(2025, 1, 1, 4, 0);  // edited since the history was written
  Job jobs[] = {daily, all, none, edited};
  Configuration config;
  config.TaskTable = tasks;
  config.TaskCount = 1;
  config.JobTable = jobs;
  config.JobCount = 4;
  const Text schedule = JobScheduleText(daily);

  struct Case {
    const char* name;
    std::map<std::pair<Text, Text>, FileTime> history;
    FileTime started;
    std::vector<std::pair<uint32_t, FileTime>> owed;
  } cases[] = {
      {"off overnight: yesterday's run recorded, today's missed", {{{u"backup", schedule}, three - kTicksPerDay}},
       three + 5 * 60 * kMinute, {{0, three}}},
      {"off for a week: one run, for the latest", {{{u"backup", schedule}, three - 7 * kTicksPerDay}},
       three + 5 * 60 * kMinute, {{0, three}}},
      {"today's run recorded: nothing owed", {{{u"backup", schedule}, three}}, three + 5 * 60 * kMinute, {}},
      {"started before today's moment", {{{u"backup", schedule}, three - kTicksPerDay}}, three - kMinute, {}},
      {"started at the moment itself", {{{u"backup", schedule}, three - kTicksPerDay}}, three, {{0, three}}},
      {"no history", {}, three + 5 * 60 * kMinute, {}},
      {"a record of another task", {{{u"restore", schedule}, three - kTicksPerDay}}, three + 5 * 60 * kMinute, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LatestDueLookup lookup = [&c](const JobKey& key) -> FileTime {
      const auto found = c.history.find({Utf8ToUtf16(key.task), Utf8ToUtf16(key.schedule)});
      return found == c.history.end() ? 0 : found->second;
    };
    std::vector<std::pair<uint32_t, FileTime>> owed;
    for (const MissedRun& run : MissedWhileStopped(config, c.started, lookup)) owed.push_back({run.job, run.due});
    EXPECT_EQ(owed, c.owed);
  }
}

}  // namespace
}  // namespace tovrin
