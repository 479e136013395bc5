#include "sched/next_cron_time.h"

#include <gtest/gtest.h>

#include "base/local_time.h"
#include "sched/sched_testing.h"

namespace tovrin {
namespace {

using testing::Calendar;
using testing::Cron;

struct WalkCase {
  const char* spec;
  SystemTime after;
  SystemTime expected;
};

std::string Show(const SystemTime& t) {
  char buffer[40];
  snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
           t.minute);
  return buffer;
}

TEST(NextCronMinute, FieldAndDayRules) {
  const WalkCase cases[] = {
      // The minute of `after` itself never matches; seconds do not count.
      {"0 * * * *", Calendar(2025, 6, 2, 10, 59, 30), Calendar(2025, 6, 2, 11, 0)},
      {"0 10 * * *", Calendar(2025, 6, 2, 10, 0), Calendar(2025, 6, 3, 10, 0)},
      {"*/15 * * * *", Calendar(2025, 12, 31, 23, 45), Calendar(2026, 1, 1, 0, 0)},
      {"5 3,15 * * *", Calendar(2025, 6, 2, 3, 6), Calendar(2025, 6, 2, 15, 5)},
      {"0 7 * * 1-5", Calendar(2025, 6, 6, 8, 0), Calendar(2025, 6, 9, 7, 0)},
      // Both day fields restricted: the 13th or any Friday.
      {"0 0 13 * 5", Calendar(2025, 6, 1, 0, 0), Calendar(2025, 6, 6, 0, 0)},
      {"0 0 13 * 5", Calendar(2025, 6, 6, 0, 0), Calendar(2025, 6, 13, 0, 0)},
      // Only the day of the week restricted.
      {"0 0 * * 0", Calendar(2024, 1, 1, 0, 0), Calendar(2024, 1, 7, 0, 0)},
      {"0 0 * 2 4", Calendar(2024, 2, 22, 0, 0), Calendar(2024, 2, 29, 0, 0)},
      // A day of the month that this month lacks moves on to a later month.
      {"0 0 31 * *", Calendar(2025, 4, 30, 12, 0), Calendar(2025, 5, 31, 0, 0)},
      {"0 12 30 * *", Calendar(2025, 1, 31, 0, 0), Calendar(2025, 3, 30, 12, 0)},
      {"59 23 28-31 2 *", Calendar(2024, 2, 28, 23, 59), Calendar(2024, 2, 29, 23, 59)},
      {"59 23 28-31 2 *", Calendar(2025, 2, 28, 23, 59), Calendar(2026, 2, 28, 23, 59)},
      {"30 23 31 12 *", Calendar(2025, 12, 31, 23, 30), Calendar(2026, 12, 31, 23, 30)},
      // 29 February: leap years, and the eight-year gap across 2100.
      {"0 0 29 2 *", Calendar(2025, 1, 15, 0, 0), Calendar(2028, 2, 29, 0, 0)},
      {"0 0 29 2 *", Calendar(2096, 2, 29, 0, 0), Calendar(2104, 2, 29, 0, 0)},
      {"0 0 29 2 *", Calendar(2100, 1, 1, 0, 0), Calendar(2104, 2, 29, 0, 0)},
      {"0 0 29 2 *", Calendar(2399, 3, 1, 0, 0), Calendar(2400, 2, 29, 0, 0)},
      // 31 February never exists, but with a restricted weekday a Monday does.
      {"0 0 31 2 1", Calendar(2025, 1, 1, 0, 0), Calendar(2025, 2, 3, 0, 0)},
  };
  for (const WalkCase& c : cases) {
    SystemTime found;
    ASSERT_TRUE(NextCronMinute(c.after, Cron(c.spec), &found))
        << c.spec << " after " << Show(c.after);
    EXPECT_EQ(Show(found), Show(c.expected)) << c.spec << " after " << Show(c.after);
    EXPECT_EQ(found.second, 0);
    EXPECT_EQ(found.day_of_week, DayOfWeek(found.year, found.month, found.day));
  }
}

TEST(NextCronMinute, EndsForSpecificationsNothingSatisfies) {
  for (const char* spec : {"0 0 30,31 2 *", "0 0 31 4,6,9,11 *", "0 0 30 2 0-6"}) {
    SystemTime found;
    EXPECT_FALSE(NextCronMinute(Calendar(2025, 1, 1, 0, 0), Cron(spec), &found)) << spec;
  }
  CronSpec no_month = Cron("0 0 * * *");
  no_month.months = 0;
  SystemTime found;
  EXPECT_FALSE(NextCronMinute(Calendar(2025, 1, 1, 0, 0), no_month, &found));
}

TEST(NextCronMinute, WeekdayIsTheGregorianOne) {
  // 29 February 2024 is a Thursday; 1 January 2024 a Monday.
  EXPECT_EQ(DayOfWeek(2024, 2, 29), 4);
  SystemTime found;
  ASSERT_TRUE(NextCronMinute(Calendar(2024, 2, 1, 0, 0), Cron("0 0 * * 4"), &found));
  EXPECT_EQ(Show(found), "2024-02-08 00:00");
}

// Away from any change of the offset the result is the found local minute
// in UTC, whatever the process's zone.
TEST(NextCronTime, ReturnsTheLocalMinuteInUtc) {
  FileTime now;
  ASSERT_TRUE(LocalToUtc(Calendar(2025, 6, 6, 8, 0, 17), &now));
  const FileTime due = NextCronTime(LocalNowAt(now), Cron("0 7 * * 1-5"));
  SystemTime local;
  ASSERT_TRUE(UtcToLocal(due, &local));
  EXPECT_EQ(Show(local), "2025-06-09 07:00");
  EXPECT_EQ(local.second, 0);
  EXPECT_EQ(local.milliseconds, 0);
}

TEST(NextCronTime, ZeroForNothingAndBeyondTheLastYear) {
  FileTime now;
  ASSERT_TRUE(LocalToUtc(Calendar(2025, 1, 1, 0, 0), &now));
  EXPECT_EQ(NextCronTime(LocalNowAt(now), Cron("0 0 30 2 *")), 0);
  ASSERT_TRUE(LocalToUtc(Calendar(30827, 12, 31, 23, 59), &now));
  EXPECT_EQ(NextCronTime(LocalNowAt(now), Cron("* * * * *")), 0);
}

}  // namespace
}  // namespace tovrin
