/*
 * Converts between calendar fields and 100 ns ticks since 1601 by Gregorian arithmetic, without a
 * zone. One direction checks the fields, counts the days before the date and adds the time of day;
 * the other splits the day count into cycles of years and then walks the months. Counting from
 * 1601 puts the leap year last in each four-year cycle, so plain divisions find the year.
 */
#include "base/time.h"

namespace tovrin {
namespace {

// Days before each month in a common year; the users of the table add the leap day from March on.
constexpr int kCumulativeDays[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Days from 1601-01-01 to the given date (which must be valid).
int64_t DaysSince1601(int year, int month, int day) {
  const int64_t y = year - 1601;
  // For 1970-01-01, y is 369: 134,685 + 92 - 3 + 0 = 134,774 days, which in ticks is kUnixEpoch.
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  days += kCumulativeDays[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
  return days + day - 1;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexes the table unchecked, so month must be 1 to 12.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  // The month is tested before DaysInMonth is called, since that call uses it as a table index.
  return year >= 1601 && year <= 30827 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

int DayOfWeek(int year, int month, int day) {
  // Days counted from 1 January of year 1 (day 1), which was a Monday.
  const int64_t y = year - 1;
  int64_t n = y * 365 + y / 4 - y / 100 + y / 400;
  n += kCumulativeDays[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0) + day;
  // For 2000-01-01, n is 730,120, which leaves 6: a Saturday.
  return static_cast<int>(n % 7);
}

SystemTime CalendarTime(int year, int month, int day, int hour, int minute, int second) {
  SystemTime t;
  t.year = static_cast<uint16_t>(year);
  t.month = static_cast<uint16_t>(month);
  t.day = static_cast<uint16_t>(day);
  t.day_of_week = static_cast<uint16_t>(DayOfWeek(year, month, day));
  t.hour = static_cast<uint16_t>(hour);
  t.minute = static_cast<uint16_t>(minute);
  t.second = static_cast<uint16_t>(second);
  return t;
}

bool SystemTimeToFileTime(const SystemTime& t, FileTime* out) {
  // A leap second (60) is refused. day_of_week is not looked at, so a wrong one does no harm.
  if (!IsValidDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 || t.second > 59 ||
      t.milliseconds > 999) {
    return false;
  }
  const int64_t seconds =
      DaysSince1601(t.year, t.month, t.day) * 86'400 + t.hour * 3600 + t.minute * 60 + t.second;
  *out = seconds * kTicksPerSecond + t.milliseconds * kTicksPerMs;
  return true;
}

bool FileTimeToSystemTime(FileTime time, SystemTime* out) {
  if (time < 0) return false;
  int64_t days = time / kTicksPerDay;
  int64_t rest = time % kTicksPerDay;
  // 1601-01-01 was a Monday.
  out->day_of_week = static_cast<uint16_t>((days + 1) % 7);
  // Peel off whole 400-, 100-, 4- and 1-year cycles counted from 1601.
  int year = 1601;
  year += static_cast<int>(days / 146'097) * 400;
  days %= 146'097;
  int64_t centuries = days / 36'524;
  // The fourth century of a cycle is one day longer. On 31 December 2000 days is 146,096, and
  // dividing by 36,524 gives 4, though the date still belongs to the century numbered 3.
  if (centuries == 4) centuries = 3;
  year += static_cast<int>(centuries) * 100;
  days -= centuries * 36'524;
  year += static_cast<int>(days / 1461) * 4;
  days %= 1461;
  int64_t years = days / 365;
  // The same correction for the last day of a leap year: day 1,460 of a four-year cycle divides to
  // 4 but lies in year 3.
  if (years == 4) years = 3;
  year += static_cast<int>(years);
  days -= years * 365;
  int month = 1;
  while (days >= DaysInMonth(year, month)) {
    days -= DaysInMonth(year, month);
    ++month;
  }
  out->year = static_cast<uint16_t>(year);
  out->month = static_cast<uint16_t>(month);
  out->day = static_cast<uint16_t>(days + 1);
  out->hour = static_cast<uint16_t>(rest / (3600 * kTicksPerSecond));
  rest %= 3600 * kTicksPerSecond;
  out->minute = static_cast<uint16_t>(rest / kTicksPerMinute);
  rest %= kTicksPerMinute;
  out->second = static_cast<uint16_t>(rest / kTicksPerSecond);
  // Ticks below a millisecond are dropped: 15,000 ticks become 1 ms, so converting back can give a
  // slightly earlier time.
  out->milliseconds = static_cast<uint16_t>((rest % kTicksPerSecond) / kTicksPerMs);
  return true;
}

}  // namespace tovrin
