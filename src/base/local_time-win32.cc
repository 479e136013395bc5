/*
 * Gets the time and local calendar times from Windows and copies its fields into SystemTime. A UTC
 * tick count is split into a FILETIME, expanded to UTC calendar fields and then shifted to the
 * local zone. The zone-watching calls have nothing to do here.
 */
#include <windows.h>

#include "base/local_time.h"

namespace tovrin {
namespace {

FILETIME ToNative(FileTime t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t));
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
  return ft;
}

SystemTime FromNative(const SYSTEMTIME& st) {
  SystemTime t;
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day_of_week = st.wDayOfWeek;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  t.milliseconds = st.wMilliseconds;
  return t;
}

}  // namespace

FileTime CurrentUtc() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  // Widened first, as shifting the 32-bit half by 32 would be undefined.
  return static_cast<FileTime>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

bool UtcToLocal(FileTime utc, SystemTime* local) {
  const FILETIME ft = ToNative(utc);
  SYSTEMTIME st_utc;
  SYSTEMTIME st_local;
  // The null zone means the one now in force; `*local` is written only once both steps succeed.
  if (!FileTimeToSystemTime(&ft, &st_utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &st_utc, &st_local)) {
    return false;
  }
  *local = FromNative(st_local);
  return true;
}

SystemTime CurrentLocalTime() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return FromNative(st);
}

// The platform's conversions read the current zone on every call.
bool FollowZoneChanges() { return false; }

std::string ZoneFolder() { return std::string(); }

void ZoneWatchBegins() {}
void ZoneWatchEnds() {}
void ZoneFolderChanged() {}

}  // namespace tovrin
