/*
 * Switches the process-wide TZ for an object's lifetime, then puts the earlier setting back.
 */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "sched/sched_testing.h"

namespace tovrin::testing {

ZoneScope::ZoneScope(const char* zone) {
  const char* old = getenv("TZ");
  had_zone_ = old != nullptr;
  // Copied before setenv, which may invalidate the pointer from getenv.
  if (had_zone_) strncpy(saved_, old, sizeof saved_ - 1);
  active_ = setenv("TZ", zone, 1) == 0;
  tzset();
}

ZoneScope::~ZoneScope() {
  if (had_zone_) {
    setenv("TZ", saved_, 1);
  } else {
    unsetenv("TZ");
  }
  // Makes the C library reread TZ; localtime_r need not.
  tzset();
}

}  // namespace tovrin::testing
