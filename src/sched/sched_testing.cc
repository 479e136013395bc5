/*
 * Turns short literals into the values that the scheduling tests feed in. Cron reads its five
 * fields through FieldBits, which moves one shared text pointer forward, so the fields must be
 * read in the order they are written. Utc takes the fields Calendar builds and converts them with
 * no zone involved.
 */
#include "sched/sched_testing.h"

#include <cstdlib>

namespace tovrin::testing {
namespace {

// Sets bit v for each value v of one field and leaves `*at` just behind it, ready for the next
// field: "1-10/4" sets bits 1, 5 and 9.
uint64_t FieldBits(const char** at, int low, int high) {
  uint64_t bits = 0;
  const char* p = *at;
  while (*p == ' ') ++p;
  for (;;) {
    int first = low;
    int last = high;
    if (*p == '*') {
      ++p;
    } else {
      char* end;
      first = last = static_cast<int>(std::strtol(p, &end, 10));
      p = end;
      if (*p == '-') {
        last = static_cast<int>(std::strtol(p + 1, &end, 10));
        p = end;
      }
    }
    int step = 1;
    if (*p == '/') {
      char* end;
      step = static_cast<int>(std::strtol(p + 1, &end, 10));
      p = end;
    }
    for (int v = first; v <= last; v += step) bits |= uint64_t{1} << v;
    if (*p != ',') break;
    ++p;
  }
  *at = p;
  return bits;
}

}  // namespace

CronSpec Cron(const char* text) {
  CronSpec spec;
  spec.minutes = FieldBits(&text, 0, 59);
  spec.hours = static_cast<uint32_t>(FieldBits(&text, 0, 23));
  spec.days = static_cast<uint32_t>(FieldBits(&text, 1, 31));
  spec.months = static_cast<uint16_t>(FieldBits(&text, 1, 12));
  spec.weekdays = static_cast<uint16_t>(FieldBits(&text, 0, 6));
  return spec;
}

SystemTime Calendar(int year, int month, int day, int hour, int minute, int second) {
  return CalendarTime(year, month, day, hour, minute, second);
}

FileTime Utc(int year, int month, int day, int hour, int minute, int second) {
  FileTime t = 0;
  SystemTimeToFileTime(Calendar(year, month, day, hour, minute, second), &t);
  return t;
}

}  // namespace tovrin::testing
