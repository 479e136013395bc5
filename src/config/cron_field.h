// The syntax of one cron field: a comma-separated list of `*`, numbers and
// ranges, each optionally followed by `/` and a step.
#pragma once

#include <cstdint>

namespace tovrin {

/// Compiles the cron field that begins at `field` (zero-ended) into `*set`
/// (bit n allows value n), for values from `lower` to `upper`. Returns the
/// position of the blank or zero unit that ended the field, or null when the
/// field is malformed, a number lies out of bounds or a step is 0; `*set`
/// is then to be discarded.
const char16_t* ParseCronField(const char16_t* field, uint32_t lower, uint32_t upper, uint64_t* set);

}  // namespace tovrin
