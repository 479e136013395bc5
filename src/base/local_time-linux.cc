#include <time.h>

#include "base/local_time.h"

namespace tovrin {
FileTime CurrentUtc() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return kUnixEpoch + ts.tv_sec * kTicksPerSecond + ts.tv_nsec / 100;
}

bool UtcToLocal(FileTime utc, SystemTime* local) {
  FileTime since_epoch = utc - kUnixEpoch;
  time_t seconds = static_cast<time_t>(since_epoch / kTicksPerSecond);
  FileTime rest = since_epoch % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  tm parts;
  if (localtime_r(&seconds, &parts) == nullptr) return false;
  local->year = static_cast<uint16_t>(parts.tm_year + 1900);
  local->month = static_cast<uint16_t>(parts.tm_mon + 1);
  local->day_of_week = static_cast<uint16_t>(parts.tm_wday);
  local->day = static_cast<uint16_t>(parts.tm_mday);
  local->hour = static_cast<uint16_t>(parts.tm_hour);
  local->minute = static_cast<uint16_t>(parts.tm_min);
  local->second = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  local->milliseconds = static_cast<uint16_t>(rest / kTicksPerMs);
  return true;
}

SystemTime CurrentLocalTime() {
  SystemTime local;
  UtcToLocal(CurrentUtc(), &local);
  return local;
}

}  // namespace tovrin
