#include <stdlib.h>
#include <string.h>

#include "sched/sched_testing.h"

namespace tovrin::testing {

// Under Wine the zone is fixed when the process starts, from the TZ of its
// environment; setting TZ afterwards changes nothing.
ZoneScope::ZoneScope(const char* zone) {
  const char* current = getenv("TZ");
  active_ = current != nullptr && strcmp(current, zone) == 0;
}

ZoneScope::~ZoneScope() = default;

}  // namespace tovrin::testing
