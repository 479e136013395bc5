// Cost of the cron search and of one due-job selection, under a zone with
// daylight saving (Europe/Berlin). Typical searches should stay well under
// a microsecond, a selection over 10,000 jobs under 10 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <vector>

#include "base/local_time.h"
#include "config/configuration.h"
#include "sched/due_jobs.h"
#include "sched/next_cron_time.h"

namespace {

using tovrin::CronSpec;
using tovrin::FileTime;

constexpr uint64_t kEveryMinute = (uint64_t{1} << 60) - 1;
constexpr uint32_t kEveryHour = (1u << 24) - 1;
constexpr uint32_t kEveryDay = 0xFFFFFFFEu;
constexpr uint16_t kEveryMonth = 0x1FFE;
constexpr uint16_t kEveryWeekday = 0x7F;

CronSpec Spec(uint64_t minutes, uint32_t hours, uint32_t days, uint16_t months, uint16_t weekdays) {
  CronSpec spec;
  spec.minutes = minutes;
  spec.hours = hours;
  spec.days = days;
  spec.months = months;
  spec.weekdays = weekdays;
  return spec;
}

void UseBerlin() {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
}

FileTime LocalInstant(int year, int month, int day, int hour, int minute) {
  FileTime utc = 0;
  tovrin::LocalToUtc(tovrin::CalendarTime(year, month, day, hour, minute), &utc);
  return utc;
}

// Searches from a spread of instants over a week in June, each with the
// local clock of its selection made beforehand, as a selection shares it.
void RunSearch(benchmark::State& state, const CronSpec& spec) {
  UseBerlin();
  std::vector<tovrin::LocalNow> nows;
  const FileTime base = LocalInstant(2026, 6, 1, 0, 0);
  for (int i = 0; i < 64; ++i) {
    nows.push_back(tovrin::LocalNowAt(base + i * 2'737 * tovrin::kTicksPerSecond * 3));
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovrin::NextCronTime(nows[i++ & 63], spec));
  }
}

void BM_NextCronTime_Daily(benchmark::State& state) {
  RunSearch(state, Spec(1, 1u << 7, kEveryDay, kEveryMonth, kEveryWeekday));  // 0 7 * * *
}
BENCHMARK(BM_NextCronTime_Daily);

void BM_NextCronTime_Every15Minutes(benchmark::State& state) {
  const uint64_t quarters = 1 | (uint64_t{1} << 15) | (uint64_t{1} << 30) | (uint64_t{1} << 45);
  RunSearch(state, Spec(quarters, kEveryHour, kEveryDay, kEveryMonth, kEveryWeekday));
}
BENCHMARK(BM_NextCronTime_Every15Minutes);

void BM_NextCronTime_Weekdays(benchmark::State& state) {
  RunSearch(state, Spec(1, 1u << 7, kEveryDay, kEveryMonth, 0x3E));  // 0 7 * * 1-5
}
BENCHMARK(BM_NextCronTime_Weekdays);

// The longest satisfiable search: 29 February from 2096 to 2104.
void BM_NextCronTime_LeapDayAcrossCentury(benchmark::State& state) {
  UseBerlin();
  const tovrin::LocalNow now = tovrin::LocalNowAt(LocalInstant(2096, 3, 1, 0, 0));
  const CronSpec spec = Spec(1, 1, 1u << 29, 1u << 2, kEveryWeekday);  // 0 0 29 2 *
  for (auto _ : state) benchmark::DoNotOptimize(tovrin::NextCronTime(now, spec));
}
BENCHMARK(BM_NextCronTime_LeapDayAcrossCentury);

// The local clock that a selection makes once, before its first cron job.
void BM_LocalNowAt(benchmark::State& state) {
  UseBerlin();
  const FileTime now = LocalInstant(2026, 6, 3, 12, 0);
  for (auto _ : state) benchmark::DoNotOptimize(tovrin::LocalNowAt(now));
}
BENCHMARK(BM_LocalNowAt);

// One selection with the timer armed, over 10,000 jobs: a third periodic,
// a third daily at spread minutes, a third on weekdays at spread minutes.
void BM_SelectDueJobs_10000(benchmark::State& state) {
  UseBerlin();
  const FileTime now = LocalInstant(2026, 6, 3, 12, 0);
  std::vector<tovrin::Job> jobs(10'000);
  for (int i = 0; i < 10'000; ++i) {
    tovrin::Job& job = jobs[i];
    job.task = 0;
    const int minute = (i * 7) % 1440;
    if (i % 3 == 0) {
      job.start = now - tovrin::kTicksPerDay + i * tovrin::kTicksPerSecond;
      job.period = tovrin::kTicksPerDay;
    } else {
      job.flags |= tovrin::HasCron;
      job.cron = Spec(uint64_t{1} << (minute % 60), 1u << (minute / 60), kEveryDay, kEveryMonth,
                      i % 3 == 1 ? kEveryWeekday : 0x3E);
    }
  }
  tovrin::TheConfiguration.JobTable = jobs.data();
  tovrin::TheConfiguration.JobCount = static_cast<uint32_t>(jobs.size());
  tovrin::StartSchedule(tovrin::TheConfiguration);
  tovrin::WakeTimer timer;
  tovrin::DueList list;
  for (auto _ : state) {
    tovrin::NextDueTime = now;
    tovrin::SelectDueJobs(timer, list, true);
    benchmark::DoNotOptimize(list.count);
  }
  tovrin::TheConfiguration.JobTable = nullptr;
  tovrin::TheConfiguration.JobCount = 0;
  tovrin::NextDueTime = 0;
}
BENCHMARK(BM_SelectDueJobs_10000)->Unit(benchmark::kMillisecond);

// The service's selections one after the other over 10,000 jobs due every
// second: each lists 24, those put off first, and puts off the rest. Stays
// linear in the number of jobs, as the selection without ties.
void BM_SelectDueJobs_10000_AllEverySecond(benchmark::State& state) {
  UseBerlin();
  const FileTime now = LocalInstant(2026, 6, 3, 12, 0);
  std::vector<tovrin::Job> jobs(10'000);
  for (tovrin::Job& job : jobs) {
    job.task = 0;
    job.period = tovrin::kTicksPerSecond;
  }
  tovrin::TheConfiguration.JobTable = jobs.data();
  tovrin::TheConfiguration.JobCount = static_cast<uint32_t>(jobs.size());
  tovrin::StartSchedule(tovrin::TheConfiguration);
  tovrin::NextDueTime = now;
  tovrin::WakeTimer timer;
  tovrin::DueList list;
  for (auto _ : state) {
    tovrin::SelectDueJobs(timer, list, true);  // counts on from the previous moment
    benchmark::DoNotOptimize(list.count);
  }
  tovrin::TheConfiguration.JobTable = nullptr;
  tovrin::TheConfiguration.JobCount = 0;
  tovrin::NextDueTime = 0;
}
BENCHMARK(BM_SelectDueJobs_10000_AllEverySecond)->Unit(benchmark::kMillisecond);

// The selection that settles a late job with catchup last after a sleep of
// 30 days, every minute of which was due: the latest missed minute is found
// from a window just before the clock, not by walking 43,200 minutes.
void BM_SelectDue_CatchUpLastAfter30Days(benchmark::State& state) {
  UseBerlin();
  const FileTime from = LocalInstant(2026, 6, 3, 12, 0);
  tovrin::Job job;
  job.task = 0;
  job.flags |= tovrin::HasCron;
  job.cron = Spec(kEveryMinute, kEveryHour, kEveryDay, kEveryMonth, kEveryWeekday);
  job.catchup = tovrin::CatchUp::kLast;
  for (auto _ : state) {
    tovrin::JobSchedule schedule = tovrin::ScheduleAsRead(job);
    tovrin::DueList list;
    benchmark::DoNotOptimize(tovrin::SelectDue(&job, &schedule, 1, from, from + 30 * tovrin::kTicksPerDay, &list));
  }
}
BENCHMARK(BM_SelectDue_CatchUpLastAfter30Days)->Unit(benchmark::kMicrosecond);

}  // namespace
