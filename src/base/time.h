// Time as the system keeps it: 100 ns units since 1601-01-01 00:00 UTC, and a
// broken-down calendar form for local time. Calendar arithmetic is plain
// computation; only the clock and the zone rules are platform calls
// (base/local_time.h).
#pragma once

#include <cstdint>

namespace tovrin {

/// 100 ns units since 1601-01-01 00:00:00 UTC, signed; 0 means none.
using FileTime = int64_t;

inline constexpr FileTime kNoTime = INT64_MAX;
inline constexpr FileTime kTicksPerMs = 10'000;
inline constexpr FileTime kTicksPerSecond = 10'000'000;
inline constexpr FileTime kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr FileTime kTicksPerDay = 86'400 * kTicksPerSecond;
/// 1970-01-01 00:00:00 UTC, where the Unix clock counts from.
inline constexpr FileTime kUnixEpoch = 116'444'736'000'000'000;

/// Broken-down date and time (the field set of the platform's SYSTEMTIME).
struct SystemTime {
  uint16_t year = 0;
  uint16_t month = 0;        // 1 = January
  uint16_t day_of_week = 0;  // 0 = Sunday
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;

  friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

/// Whether `year` is a leap year in the Gregorian calendar.
bool IsLeapYear(int year);

/// Returns the number of days of `month` (1..12) in `year`.
int DaysInMonth(int year, int month);

/// Whether the date exists and lies in the range 1601..30827 that FileTime covers.
bool IsValidDate(int year, int month, int day);

/// Returns the day of the week, 0 = Sunday, computed arithmetically.
int DayOfWeek(int year, int month, int day);

/// Returns the calendar time of the given fields, its day of the week filled in.
SystemTime CalendarTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

/// Converts a calendar time to FileTime without any zone; false when a field is
/// out of range (month 13, 30 February, hour 24 and the like).
bool SystemTimeToFileTime(const SystemTime& time, FileTime* out);

/// Converts FileTime to calendar form without any zone (day of week filled in);
/// false for a negative value.
bool FileTimeToSystemTime(FileTime time, SystemTime* out);

}  // namespace tovrin
