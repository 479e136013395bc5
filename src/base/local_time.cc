#include "base/local_time.h"

namespace tovrin {
namespace {

// Local wall time of `utc` as a zone-less FileTime, or false.
bool WallTime(FileTime utc, FileTime* wall) {
  SystemTime local;
  return UtcToLocal(utc, &local) && SystemTimeToFileTime(local, wall);
}

}  // namespace

FileTime UtcOffsetAt(FileTime utc) {
  FileTime wall;
  return WallTime(utc, &wall) ? wall - utc : 0;
}

bool LocalToUtcBoth(const SystemTime& local, FileTime* first, FileTime* second) {
  SystemTime exact = local;
  exact.day_of_week = 0;
  FileTime wall;
  if (!SystemTimeToFileTime(exact, &wall)) return false;
  // Zone changes are at least days apart, so the offsets a day before and a
  // day after are the only two candidates for this wall time.
  const FileTime before = UtcOffsetAt(wall - kTicksPerDay);
  const FileTime after = UtcOffsetAt(wall + kTicksPerDay);
  FileTime check;
  const bool early_ok = WallTime(wall - before, &check) && check == wall;
  const bool late_ok = WallTime(wall - after, &check) && check == wall;
  if (early_ok || late_ok) {
    const FileTime a = early_ok ? wall - before : wall - after;
    const FileTime b = late_ok ? wall - after : wall - before;
    *first = a < b ? a : b;
    *second = a < b ? b : a;
    if (!(early_ok && late_ok)) *second = *first;
    return true;
  }
  // Skipped by a change: find the instant of the change between the two
  // candidates and take it. Zones change on whole seconds and the local
  // form keeps only milliseconds, so the search steps in whole seconds.
  FileTime low = wall - before;   // wall time past the skipped range
  FileTime high = wall - after;   // wall time before the skipped range
  if (low > high) {
    const FileTime t = low;
    low = high;
    high = t;
  }
  const FileTime low_offset = UtcOffsetAt(low);
  while (high - low > kTicksPerSecond) {
    const FileTime half = (high - low) / 2 / kTicksPerSecond * kTicksPerSecond;
    const FileTime mid = low + (half > 0 ? half : kTicksPerSecond);
    if (UtcOffsetAt(mid) == low_offset) {
      low = mid;
    } else {
      high = mid;
    }
  }
  *first = *second = high;
  return true;
}

bool LocalToUtc(const SystemTime& local, FileTime* utc) {
  FileTime second;
  return LocalToUtcBoth(local, utc, &second);
}

}  // namespace tovrin
