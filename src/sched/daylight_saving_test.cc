// The cron search and the preview around both changes of the offset, in a
// northern and a southern zone. The Linux build switches zones itself; the
// Windows build runs these only when started with that TZ (the test list
// runs them so under Wine as well).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/local_time.h"
#include "sched/next_cron_time.h"
#include "sched/sched_testing.h"

namespace tovrin {
namespace {

using testing::Cron;
using testing::Utc;
using testing::ZoneScope;

// The due moments of `spec` one after the other, each counted from the
// previous one with the selection's margin, as the service counts them.
std::vector<FileTime> Sequence(const char* spec, FileTime from, int count) {
  std::vector<FileTime> moments;
  FileTime now = from;
  for (int i = 0; i < count; ++i) {
    const FileTime due = NextCronTime(LocalNowAt(now), Cron(spec));
    if (due == 0) break;
    moments.push_back(due);
    now = due + 5'000;
  }
  return moments;
}

// Whether the local minute `t` matches `spec`, by the fields' plain meaning.
bool Matches(const CronSpec& spec, const SystemTime& t) {
  const bool day_all = (spec.days & 0xFFFFFFFEu) == 0xFFFFFFFEu;
  const bool weekday_all = (spec.weekdays & 0x7F) == 0x7F;
  const bool by_day = ((spec.days >> t.day) & 1) != 0;
  const bool by_weekday = ((spec.weekdays >> DayOfWeek(t.year, t.month, t.day)) & 1) != 0;
  const bool day = day_all && weekday_all ? true
                   : day_all              ? by_weekday
                   : weekday_all          ? by_day
                                          : by_day || by_weekday;
  return ((spec.minutes >> t.minute) & 1) != 0 && ((spec.hours >> t.hour) & 1) != 0 &&
         ((spec.months >> t.month) & 1) != 0 && day;
}

// The rule itself, checked one UTC minute after the other (the zones here
// change on whole minutes): the first due instant after `now`, or 0 when
// none comes within `limit`.
FileTime ScanForDue(const CronSpec& spec, FileTime now, FileTime limit) {
  const bool every_hour = (spec.hours & 0xFFFFFF) == 0xFFFFFF;
  for (FileTime t = now - now % kTicksPerMinute + kTicksPerMinute; t < now + limit;
       t += kTicksPerMinute) {
    SystemTime local;
    EXPECT_TRUE(UtcToLocal(t, &local));
    if (Matches(spec, local)) {
      FileTime first, second;
      EXPECT_TRUE(LocalToUtcBoth(local, &first, &second));
      if (first == t || every_hour) return t;
    }
    // The clock went forward at t: the wall minutes it skipped are due now.
    const FileTime gained = UtcOffsetAt(t) - UtcOffsetAt(t - kTicksPerMinute);
    for (FileTime skipped = t + UtcOffsetAt(t) - gained; gained > 0 && skipped < t + UtcOffsetAt(t);
         skipped += kTicksPerMinute) {
      SystemTime wall;
      FileTimeToSystemTime(skipped, &wall);
      if (Matches(spec, wall)) return t;
    }
  }
  return 0;
}

// Random specifications that match within a few days, counted from random
// instants around both changes of 2025 (and, in the last rounds, anywhere in
// that year, with restricted weekdays), each answer checked against the scan
// and used as the next "now", as the service counts.
void CompareWithScan(FileTime change_a, FileTime change_b) {
  std::mt19937_64 random(20250330);
  for (int round = 0; round < 60; ++round) {
    const bool near_change = round < 40;
    CronSpec spec;
    spec.minutes = random() & ((uint64_t{1} << 60) - 1) & random() & random();
    spec.hours = round % 3 == 0 ? 0xFFFFFF : static_cast<uint32_t>(random() & 0xFFFFFF);
    spec.days = 0xFFFFFFFEu;
    spec.months = 0x1FFE;
    spec.weekdays = near_change ? 0x7F : static_cast<uint16_t>(random() & 0x7F);
    if (spec.minutes == 0) spec.minutes = 1;
    if (spec.hours == 0) spec.hours = 4;
    if (spec.weekdays == 0) spec.weekdays = 2;
    const FileTime change = round % 2 == 0 ? change_a : change_b;
    FileTime now = near_change
                       ? change - 3 * 3600 * kTicksPerSecond +
                             static_cast<FileTime>(random() % (6 * 3600)) * kTicksPerSecond
                       : Utc(2025, 1, 1, 0, 0) +
                             static_cast<FileTime>(random() % (365 * 86400)) * kTicksPerSecond;
    for (int step = 0; step < 8; ++step) {
      const FileTime expected = ScanForDue(spec, now, 9 * kTicksPerDay);
      const FileTime due = NextCronTime(LocalNowAt(now), spec);
      ASSERT_EQ(due, expected) << "round " << round << " step " << step << " from " << now;
      if (due == 0) break;
      now = due + 5'000;
    }
  }
}

#define USE_ZONE(name)  \
  ZoneScope zone(name); \
  if (!zone.active()) GTEST_SKIP() << "the process's zone is not " name

// Berlin 2025: 02:00 CET becomes 03:00 CEST at 30 March 01:00 UTC; 03:00
// CEST becomes 02:00 CET at 26 October 01:00 UTC.
TEST(ZonedBerlin, DailyJobKeepsItsLocalHourAcrossBothChanges) {
  USE_ZONE("Europe/Berlin");
  EXPECT_EQ(Sequence("0 7 * * *", Utc(2025, 3, 29, 6, 0), 2),
            (std::vector<FileTime>{Utc(2025, 3, 30, 5, 0), Utc(2025, 3, 31, 5, 0)}));
  EXPECT_EQ(Sequence("0 7 * * *", Utc(2025, 10, 25, 5, 0), 2),
            (std::vector<FileTime>{Utc(2025, 10, 26, 6, 0), Utc(2025, 10, 27, 6, 0)}));
  // Winter: local 10:00 is 09:00 UTC.
  EXPECT_EQ(Sequence("0 10 * * *", Utc(2025, 1, 10, 12, 0), 1),
            (std::vector<FileTime>{Utc(2025, 1, 11, 9, 0)}));
}

TEST(ZonedBerlin, SkippedMinutesAreDueOnceAtTheChange) {
  USE_ZONE("Europe/Berlin");
  EXPECT_EQ(Sequence("30 2 * * *", Utc(2025, 3, 29, 1, 30), 2),
            (std::vector<FileTime>{Utc(2025, 3, 30, 1, 0), Utc(2025, 3, 31, 0, 30)}));
  // 02:00 to 02:45 are skipped and due together with 03:00, once.
  EXPECT_EQ(Sequence("*/15 * * * *", Utc(2025, 3, 30, 0, 30), 3),
            (std::vector<FileTime>{Utc(2025, 3, 30, 0, 45), Utc(2025, 3, 30, 1, 0),
                                   Utc(2025, 3, 30, 1, 15)}));
  // 03:00 itself exists: the first instant after the change.
  EXPECT_EQ(Sequence("0 3 30 3 *", Utc(2025, 1, 1, 0, 0), 1),
            (std::vector<FileTime>{Utc(2025, 3, 30, 1, 0)}));
}

TEST(ZonedBerlin, RepeatedMinutesTwiceOnlyWithEveryHour) {
  USE_ZONE("Europe/Berlin");
  // Every hour: both showings of 02:00 to 02:45.
  EXPECT_EQ(Sequence("*/15 * * * *", Utc(2025, 10, 26, 0, 30), 6),
            (std::vector<FileTime>{Utc(2025, 10, 26, 0, 45), Utc(2025, 10, 26, 1, 0),
                                   Utc(2025, 10, 26, 1, 15), Utc(2025, 10, 26, 1, 30),
                                   Utc(2025, 10, 26, 1, 45), Utc(2025, 10, 26, 2, 0)}));
  // From late in the first showing, the second showing comes first.
  EXPECT_EQ(Sequence("10 * * * *", Utc(2025, 10, 26, 0, 50), 2),
            (std::vector<FileTime>{Utc(2025, 10, 26, 1, 10), Utc(2025, 10, 26, 2, 10)}));
  // A daily job runs at the first showing only.
  EXPECT_EQ(Sequence("30 2 * * *", Utc(2025, 10, 25, 10, 0), 2),
            (std::vector<FileTime>{Utc(2025, 10, 26, 0, 30), Utc(2025, 10, 27, 1, 30)}));
  EXPECT_EQ(Sequence("*/20 2 * * *", Utc(2025, 10, 25, 23, 50), 4),
            (std::vector<FileTime>{Utc(2025, 10, 26, 0, 0), Utc(2025, 10, 26, 0, 20),
                                   Utc(2025, 10, 26, 0, 40), Utc(2025, 10, 27, 1, 0)}));
  // Far ahead, across both changes of the year, still the first showing.
  EXPECT_EQ(Sequence("30 2 26 10 *", Utc(2025, 1, 10, 0, 0), 1),
            (std::vector<FileTime>{Utc(2025, 10, 26, 0, 30)}));
}

TEST(ZonedBerlin, CountingFromInsideTheSecondShowing) {
  USE_ZONE("Europe/Berlin");
  const FileTime now = Utc(2025, 10, 26, 1, 10);  // 02:10 CET, shown before as CEST
  EXPECT_EQ(Sequence("*/20 * * * *", now, 1), (std::vector<FileTime>{Utc(2025, 10, 26, 1, 20)}));
  EXPECT_EQ(Sequence("*/20 2 * * *", now, 1), (std::vector<FileTime>{Utc(2025, 10, 27, 1, 0)}));
  EXPECT_EQ(Sequence("30 2 * * *", now, 1), (std::vector<FileTime>{Utc(2025, 10, 27, 1, 30)}));
}

TEST(ZonedBerlin, AgreesWithAMinuteByMinuteScan) {
  USE_ZONE("Europe/Berlin");
  CompareWithScan(Utc(2025, 3, 30, 1, 0), Utc(2025, 10, 26, 1, 0));
}

// Sydney 2025: 03:00 AEDT becomes 02:00 AEST on 6 April (5 April 16:00
// UTC); 02:00 AEST becomes 03:00 AEDT on 5 October (4 October 16:00 UTC).
TEST(ZonedSydney, DailyJobKeepsItsLocalHourAcrossBothChanges) {
  USE_ZONE("Australia/Sydney");
  EXPECT_EQ(Sequence("0 7 * * *", Utc(2025, 4, 4, 20, 0), 2),
            (std::vector<FileTime>{Utc(2025, 4, 5, 21, 0), Utc(2025, 4, 6, 21, 0)}));
  EXPECT_EQ(Sequence("0 7 * * *", Utc(2025, 10, 3, 21, 0), 2),
            (std::vector<FileTime>{Utc(2025, 10, 4, 20, 0), Utc(2025, 10, 5, 20, 0)}));
}

TEST(ZonedSydney, SkippedAndRepeatedMinutes) {
  USE_ZONE("Australia/Sydney");
  EXPECT_EQ(Sequence("30 2 * * *", Utc(2025, 10, 3, 17, 0), 2),
            (std::vector<FileTime>{Utc(2025, 10, 4, 16, 0), Utc(2025, 10, 5, 15, 30)}));
  EXPECT_EQ(Sequence("*/30 * * * *", Utc(2025, 4, 5, 15, 15), 4),
            (std::vector<FileTime>{Utc(2025, 4, 5, 15, 30), Utc(2025, 4, 5, 16, 0),
                                   Utc(2025, 4, 5, 16, 30), Utc(2025, 4, 5, 17, 0)}));
  EXPECT_EQ(Sequence("30 2 * * *", Utc(2025, 4, 5, 10, 0), 2),
            (std::vector<FileTime>{Utc(2025, 4, 5, 15, 30), Utc(2025, 4, 6, 16, 30)}));
}

TEST(ZonedSydney, AgreesWithAMinuteByMinuteScan) {
  USE_ZONE("Australia/Sydney");
  CompareWithScan(Utc(2025, 4, 5, 16, 0), Utc(2025, 10, 4, 16, 0));
}

}  // namespace
}  // namespace tovrin
