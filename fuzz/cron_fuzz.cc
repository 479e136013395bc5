// Fuzz target: the five fields of a `crontime` value, each compiled by
// ParseCronField and by a plain reference parser that must agree, then the
// next due moments of the compiled specification, each checked against a
// minute-by-minute scan of the local clock, under a zone and from an
// instant that the input chooses.
//
// Input: the last five bytes choose the zone and the instant; the bytes
// before them are the value, as UTF-8.
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/local_time.h"
#include "base/text.h"
#include "base/time.h"
#include "config/cron_field.h"
#include "config/cron_spec.h"
#include "sched/next_cron_time.h"

namespace tovrin {
namespace {

// Zones whose changes fall on whole minutes from 1990 on: both hemispheres,
// half-hour and quarter-hour offsets, a half-hour change, and changes a few
// weeks apart.
constexpr const char* kZones[] = {
    "UTC",           "Europe/Berlin",   "Australia/Sydney", "America/New_York",
    "Australia/Lord_Howe", "Asia/Kathmandu", "America/Santiago", "Africa/Casablanca",
    "Europe/London", "Pacific/Chatham", "America/St_Johns", "Asia/Tehran",
};

[[noreturn]] void Fail(const char* what, const std::string& text) {
  fprintf(stderr, "cron_fuzz: %s for '%s'\n", what, text.c_str());
  abort();
}

// ---- The reference field parser: the field grammar read literally. ----

bool IsBlank(char16_t c) { return c == 32 || c == 9 || c == 160; }

// A number as the language reads it: blanks, one sign, decimal or 0x
// hexadecimal digits; its value must fit 32 bits (unsigned, or signed when
// negative). Returns false when no digit was read or it does not fit.
bool RefNumber(const Text& s, size_t& i, uint32_t* out) {
  size_t p = i;
  while (p < s.size() && IsBlank(s[p])) ++p;
  bool negative = false;
  if (p < s.size() && (s[p] == u'-' || s[p] == u'+')) negative = s[p++] == u'-';
  unsigned base = 10;
  if (p + 1 < s.size() && s[p] == u'0' && (s[p + 1] == u'x' || s[p + 1] == u'X')) {
    base = 16;
    p += 2;
  }
  uint64_t value = 0;
  bool any = false;
  bool too_big = false;
  for (; p < s.size(); ++p) {
    const char16_t c = s[p];
    unsigned digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else break;
    any = true;
    value = value * base + digit;
    if (value > 0xFFFFFFFFull) {
      too_big = true;
      value = 0xFFFFFFFFull + 1;  // stays beyond, without overflowing
    }
  }
  if (!any || too_big || (negative && value > 0x80000000ull)) return false;
  *out = negative ? static_cast<uint32_t>(0 - value) : static_cast<uint32_t>(value);
  i = p;
  return true;
}

// Returns the index that ended the field, or -1 when it is rejected.
long RefField(const Text& s, size_t start, uint32_t lower, uint32_t upper, uint64_t* set) {
  size_t i = start;
  while (i < s.size() && IsBlank(s[i])) ++i;
  *set = 0;
  for (;;) {
    uint32_t first, last, step = 1;
    if (i < s.size() && s[i] == u'*') {
      first = lower;
      last = upper;
      ++i;
    } else {
      if (!RefNumber(s, i, &first) || first < lower || first > upper) return -1;
      last = first;
      if (i < s.size() && s[i] == u'-') {
        ++i;
        if (!RefNumber(s, i, &last) || last > upper || last < first) return -1;
      }
    }
    if (i < s.size() && s[i] == u'/') {
      ++i;
      if (!RefNumber(s, i, &step) || step == 0) return -1;
    }
    // Every value from first to last that a walk by `step` (mod 2^32)
    // reaches before it first leaves the range.
    uint32_t v = first;
    for (int n = 0; n < 64 && v <= last; ++n, v += step) {
      if (v >= lower) *set |= uint64_t{1} << v;
    }
    if (v <= last) Fail("the reference walk did not end", Utf16ToUtf8(s));
    if (i < s.size() && s[i] == u',') {
      ++i;
      continue;
    }
    if (i == s.size() || IsBlank(s[i])) return static_cast<long>(i);
    return -1;
  }
}

// ---- The reference search: a scan of the local clock, minute by minute. ----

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

FileTime Wall(FileTime utc) {
  SystemTime local;
  FileTime wall;
  if (!UtcToLocal(utc, &local) || !SystemTimeToFileTime(local, &wall)) abort();
  return wall;
}

// The first due instant after `now` up to `limit` (exclusive), or 0: a local
// minute is due when the clock shows it for the first time (or every time,
// with every hour in the hours field); minutes the clock skips are due at
// the instant it skips them.
FileTime ScanForDue(const CronSpec& spec, FileTime now, FileTime limit) {
  const bool every_hour = (spec.hours & 0xFFFFFF) == 0xFFFFFF;
  FileTime previous_wall = Wall(now - now % kTicksPerMinute);
  for (FileTime t = now - now % kTicksPerMinute + kTicksPerMinute; t < limit; t += kTicksPerMinute) {
    const FileTime wall = Wall(t);
    SystemTime local;
    FileTimeToSystemTime(wall, &local);
    if (Matches(spec, local)) {
      // Shown before? Only a clock that went back within the last day can
      // have shown it.
      bool shown_before = false;
      for (FileTime back = t - kTicksPerMinute; !every_hour && back > t - kTicksPerDay;
           back -= kTicksPerMinute) {
        if (Wall(back) == wall) {
          shown_before = true;
          break;
        }
      }
      if (!shown_before) return t;
    }
    // The clock went forward at t: the minutes it skipped are due now.
    for (FileTime skipped = previous_wall + kTicksPerMinute; skipped < wall; skipped += kTicksPerMinute) {
      SystemTime s;
      FileTimeToSystemTime(skipped, &s);
      if (Matches(spec, s)) return t;
    }
    previous_wall = wall;
  }
  return 0;
}

}  // namespace
}  // namespace tovrin

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovrin;
  if (size < 5) return 0;
  const uint8_t* control = data + size - 5;
  const std::string bytes(reinterpret_cast<const char*>(data), size - 5);
  const Text text = Utf8ToUtf16(bytes);
  if (text.find(u'\0') != Text::npos) return 0;

  static constexpr uint32_t kBounds[5][2] = {{0, 59}, {0, 23}, {1, 31}, {1, 12}, {0, 6}};
  uint64_t sets[5];
  const char16_t* p = text.c_str();
  size_t ref_at = 0;
  for (int f = 0; f < 5; ++f) {
    uint64_t ref_set = 0;
    const long ref_end = RefField(text, ref_at, kBounds[f][0], kBounds[f][1], &ref_set);
    p = ParseCronField(p, kBounds[f][0], kBounds[f][1], &sets[f]);
    if ((p == nullptr) != (ref_end < 0)) Fail("parser and reference disagree on acceptance", bytes);
    if (p == nullptr) return 0;
    if (p - text.c_str() != ref_end) Fail("parser and reference end the field apart", bytes);
    if (sets[f] != ref_set) Fail("parser and reference compile different sets", bytes);
    if (sets[f] == 0) Fail("an accepted field holds no value", bytes);
    ref_at = static_cast<size_t>(ref_end);
  }
  CronSpec spec;
  spec.minutes = sets[0];
  spec.hours = static_cast<uint32_t>(sets[1]);
  spec.days = static_cast<uint32_t>(sets[2]);
  spec.months = static_cast<uint16_t>(sets[3]);
  spec.weekdays = static_cast<uint16_t>(sets[4]);

  const char* zone = kZones[control[0] % (sizeof kZones / sizeof kZones[0])];
  setenv("TZ", zone, 1);
  tzset();
  // Any second from 1990 to 2060.
  const uint32_t seconds = static_cast<uint32_t>(control[1]) | static_cast<uint32_t>(control[2]) << 8 |
                           static_cast<uint32_t>(control[3]) << 16 | static_cast<uint32_t>(control[4]) << 24;
  const FileTime from_1990 = kUnixEpoch + 631'152'000 * kTicksPerSecond;
  FileTime now = from_1990 + static_cast<FileTime>(seconds % (70u * 365 * 86400)) * kTicksPerSecond;

  // A few moments one after the other, as the service counts them; the scan
  // looks three days ahead, and beyond that only the match itself is checked.
  for (int step = 0; step < 3; ++step) {
    const FileTime due = NextCronTime(LocalNowAt(now), spec);
    const FileTime horizon = now + 3 * kTicksPerDay;
    const FileTime limit = due != 0 && due < horizon ? due + kTicksPerMinute : horizon;
    const FileTime expected = ScanForDue(spec, now, limit);
    if (due != 0 && due <= now) Fail("the next moment is not after now", bytes + " in " + zone);
    if (expected != 0 && due != expected) {
      fprintf(stderr, "from %lld: due %lld, scan %lld\n", static_cast<long long>(now),
              static_cast<long long>(due), static_cast<long long>(expected));
      Fail("the next moment differs from the scan", bytes + " in " + zone);
    }
    if (expected == 0 && due != 0 && due < horizon) Fail("a moment the scan does not know", bytes + " in " + zone);
    if (due == 0) break;
    if (due >= horizon) {
      // Far ahead: a matching minute, or the instant the clock skipped one.
      SystemTime local;
      if (!UtcToLocal(due, &local)) abort();
      const bool skip = UtcOffsetAt(due) != UtcOffsetAt(due - kTicksPerMinute);
      if (!Matches(spec, local) && !skip) Fail("a far moment that does not match", bytes + " in " + zone);
      break;
    }
    now = due + 5'000;
  }
  return 0;
}
