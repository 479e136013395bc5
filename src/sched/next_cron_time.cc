#include "sched/next_cron_time.h"

#include <bit>

#include "base/local_time.h"

namespace tovrin {
namespace {

constexpr uint64_t kMinuteBits = (uint64_t{1} << 60) - 1;
constexpr uint32_t kHourBits = (uint32_t{1} << 24) - 1;
constexpr uint32_t kDayBits = 0xFFFFFFFEu;  // 1 to 31
constexpr uint32_t kMonthBits = 0x1FFEu;    // 1 to 12
constexpr uint32_t kWeekdayBits = 0x7Fu;    // 0 to 6

// Two 29 Februaries lie at most eight years apart (2096 to 2104); no other
// satisfiable specification has a longer gap, so a search that passes this
// many years without a match can never find one.
constexpr int kSearchYears = 8;

// Offset changes come at least weeks apart; the selection looks this far
// ahead, a day at a time, so that most searches need no zone call at all.
constexpr int kProbeDays = 8;

// Lowest set bit of `set` at `from` or above, or -1.
int NextBit(uint64_t set, int from) {
  if (from > 63) return -1;
  const uint64_t rest = set & (~uint64_t{0} << from);
  return rest == 0 ? -1 : std::countr_zero(rest);
}

struct Fields {
  uint64_t minutes;
  uint32_t hours;
  uint32_t days;
  uint32_t months;
  uint32_t weekdays;
  bool day_all;
  bool weekday_all;
};

Fields FieldsOf(const CronSpec& spec) {
  Fields f;
  f.minutes = spec.minutes & kMinuteBits;
  f.hours = spec.hours & kHourBits;
  f.days = spec.days & kDayBits;
  f.months = spec.months & kMonthBits;
  f.weekdays = spec.weekdays & kWeekdayBits;
  f.day_all = f.days == kDayBits;
  f.weekday_all = f.weekdays == kWeekdayBits;
  return f;
}

// The day rule: with both day fields restricted, either one suffices.
bool DayMatches(const Fields& f, int day, int weekday) {
  if (f.day_all) return f.weekday_all || ((f.weekdays >> weekday) & 1) != 0;
  if (f.weekday_all) return ((f.days >> day) & 1) != 0;
  return ((f.days >> day) & 1) != 0 || ((f.weekdays >> weekday) & 1) != 0;
}

// Days up to the 28th exist in every month; later ones are checked.
bool DayExists(int year, int month, int day) { return day <= 28 || IsValidDate(year, month, day); }

// Local minus UTC at `utc`, or false when the zone conversion fails.
bool OffsetAt(FileTime utc, FileTime* offset) {
  SystemTime local;
  FileTime wall;
  if (utc < 0 || !UtcToLocal(utc, &local) || !SystemTimeToFileTime(local, &wall)) return false;
  // The local form carries milliseconds only.
  *offset = wall - (utc - utc % kTicksPerMs);
  return true;
}

// The first instant in (low, high] whose offset differs from `before`,
// given that `low` has that offset and `high` has not. Zones change on
// whole seconds, so the search narrows to one second and takes the whole
// second in it.
FileTime FindChange(FileTime low, FileTime high, FileTime before) {
  while (high - low > kTicksPerSecond) {
    const FileTime mid = low + (high - low) / 2;
    FileTime offset;
    if (OffsetAt(mid, &offset) && offset == before) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return high - high % kTicksPerSecond;
}

}  // namespace

LocalNow LocalNowAt(FileTime utc) {
  LocalNow now;
  now.utc = utc;
  FileTime wall;
  if (!UtcToLocal(utc, &now.local) || !SystemTimeToFileTime(now.local, &wall)) {
    now.local = CurrentLocalTime();
    now.steady_until = INT64_MIN;  // nothing known: every search converts itself
    return now;
  }
  now.offset = wall - (utc - utc % kTicksPerMs);

  now.steady_until = utc + kProbeDays * kTicksPerDay;
  for (int k = 1; k <= kProbeDays; ++k) {
    const FileTime probe = utc + k * kTicksPerDay;
    FileTime offset;
    if (!OffsetAt(probe, &offset)) {
      now.steady_until = probe - kTicksPerDay;
      break;
    }
    if (offset != now.offset) {
      now.change_at = FindChange(probe - kTicksPerDay, probe, now.offset);
      if (!OffsetAt(now.change_at, &now.offset_after)) now.offset_after = offset;
      now.steady_until = now.change_at;
      break;
    }
  }

  FileTime before;
  if (OffsetAt(utc - kTicksPerDay, &before) && before > now.offset) {
    // The clock went back within the last day: the wall times shown again
    // end where the earlier showing stopped.
    const FileTime change = FindChange(utc - kTicksPerDay, utc, before);
    now.repeat_end = change + before;
  }
  return now;
}

bool NextCronMinute(const SystemTime& after, const CronSpec& spec, SystemTime* found) {
  const Fields f = FieldsOf(spec);
  if (f.minutes == 0 || f.hours == 0 || f.months == 0) return false;
  if (after.year < 1 || after.month < 1 || after.month > 12 || after.day < 1 || after.day > 31 ||
      after.hour > 23 || after.minute > 59) {
    return false;
  }
  int year = after.year;
  int month = after.month;
  int day = after.day;
  int hour = after.hour;
  int minute = after.minute + 1;  // the minute of `after` itself never matches
  const int last_year = year + kSearchYears;

  enum class Step { kMonth, kDay, kHour, kMinute, kNextMonth, kNextDay, kNextHour };
  Step step = Step::kMonth;
  for (;;) {
    switch (step) {
      case Step::kMonth:
        step = ((f.months >> month) & 1) != 0 ? Step::kDay : Step::kNextMonth;
        break;
      case Step::kDay:
        if (!DayExists(year, month, day)) {
          step = Step::kNextMonth;
        } else {
          step = DayMatches(f, day, DayOfWeek(year, month, day)) ? Step::kHour : Step::kNextDay;
        }
        break;
      case Step::kHour:
        step = ((f.hours >> hour) & 1) != 0 ? Step::kMinute : Step::kNextHour;
        break;
      case Step::kMinute: {
        const int m = NextBit(f.minutes, minute);
        if (m < 0) {
          step = Step::kNextHour;
          break;
        }
        *found = CalendarTime(year, month, day, hour, m);
        return true;
      }
      case Step::kNextHour:
        minute = 0;
        hour = NextBit(f.hours, hour + 1);
        step = hour < 0 ? Step::kNextDay : Step::kMinute;
        break;
      case Step::kNextDay:
        hour = 0;
        minute = 0;
        step = Step::kNextMonth;
        if (f.weekday_all) {
          // Only the day-of-month set decides: jump to its next day.
          const int next = NextBit(f.days, day + 1);
          if (next > 0 && DayExists(year, month, next)) {
            day = next;
            step = Step::kHour;
          }
        } else {
          int weekday = DayOfWeek(year, month, day);
          while (DayExists(year, month, ++day)) {
            weekday = weekday == 6 ? 0 : weekday + 1;
            if (DayMatches(f, day, weekday)) {
              step = Step::kHour;
              break;
            }
          }
        }
        break;
      case Step::kNextMonth:
        day = 1;
        hour = 0;
        minute = 0;
        month = NextBit(f.months, month + 1);
        if (month < 0) {
          if (++year > last_year) return false;
          month = NextBit(f.months, 1);
        }
        step = Step::kDay;
        break;
    }
  }
}

FileTime NextCronTime(const LocalNow& now, const CronSpec& spec) {
  const bool hours_all = (spec.hours & kHourBits) == kHourBits;
  SystemTime from = now.local;
  // Each round moves `from` forward; only a repeated stretch of wall time
  // (at most a few hours) takes more than one.
  for (int round = 0; round < 8; ++round) {
    SystemTime found;
    FileTime wall;
    if (!NextCronMinute(from, spec, &found) || !SystemTimeToFileTime(found, &wall)) return 0;

    const FileTime here = wall - now.offset;
    if (here < now.steady_until) {
      if (wall >= now.repeat_end || hours_all) return here;
      // Shown before the clock went back: its first showing was the due one.
      from = found;
      if (wall < now.repeat_end - kTicksPerMinute) {
        FileTimeToSystemTime(now.repeat_end - kTicksPerMinute, &from);
      }
      continue;
    }

    if (now.change_at != kNoTime && now.offset_after > now.offset &&
        wall < now.change_at + now.offset_after) {
      return now.change_at;  // skipped by the clock going forward
    }

    FileTime first;
    FileTime second;
    if (!LocalToUtcBoth(found, &first, &second)) return 0;
    if (first <= now.utc) {
      from = found;
      continue;
    }
    if (hours_all && now.change_at != kNoTime && now.offset_after < now.offset) {
      // The clock goes back at change_at and shows some wall times again;
      // with every hour in the job's hours field those second showings are due
      // too, and they may come before `first`.
      const FileTime restart = now.change_at + now.offset_after;
      const FileTime repeat_end = now.change_at + now.offset;
      SystemTime before_restart;
      SystemTime again;
      FileTime again_wall;
      if (FileTimeToSystemTime(restart - kTicksPerMinute, &before_restart) &&
          NextCronMinute(before_restart, spec, &again) &&
          SystemTimeToFileTime(again, &again_wall) && again_wall < repeat_end) {
        FileTime at = again_wall - now.offset_after;
        if (at < now.change_at) at = now.change_at;
        if (at < first) first = at;
      }
    }
    return first;
  }
  return 0;
}

}  // namespace tovrin
