// A compiled cron specification: one bit set per field; bit n allows value n.
#pragma once

#include <cstdint>

namespace tovrin {

struct CronSpec {
  uint64_t minutes = 0;    // bits 0..59
  uint32_t hours = 0;      // bits 0..23
  uint32_t days = 0;       // bits 1..31
  uint16_t months = 0;     // bits 1..12
  uint16_t weekdays = 0;   // bits 0..6, 0 = Sunday
};

}  // namespace tovrin
