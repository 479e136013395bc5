// Helpers of the scheduling tests: cron specifications written as text,
// fixed instants, and the process's time zone.
#pragma once

#include "base/time.h"
#include "config/cron_spec.h"

namespace tovrin::testing {

/// Returns the CronSpec of five blank-separated fields, each a list of
/// `*`, N or N-M, optionally with /STEP (enough for tests; no checks).
CronSpec Cron(const char* text);

/// Returns a calendar time (second and millisecond as given).
SystemTime Calendar(int year, int month, int day, int hour, int minute, int second = 0);

/// Returns the zone-less FileTime of a calendar time: a UTC instant written
/// as its UTC date and time.
FileTime Utc(int year, int month, int day, int hour, int minute, int second = 0);

/// Puts the process under the named zone (a tz database name) for the
/// scope's life. The Linux build switches zones freely; the Windows build
/// takes its zone from TZ when the process starts, so there `active()` is
/// true only when the process was started with that TZ.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone);
  ~ZoneScope();
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
  bool had_zone_ = false;
  char saved_[128] = {};
};

}  // namespace tovrin::testing
