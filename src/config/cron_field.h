// The syntax of one cron field: a comma-separated list of `*`, numbers and
// ranges, each optionally followed by `/` and a step; and of a whole
// `crontime` value.
#pragma once

#include <cstdint>

#include "config/cron_spec.h"

namespace tovrin {

/// Compiles the cron field that begins at `field` (zero-ended) into `*set`
/// (bit n allows value n), for values from `lower` to `upper`. Returns the
/// position of the blank or zero unit that ended the field, or null when the
/// field is malformed, a number lies out of bounds or a step is 0; `*set`
/// is then to be discarded.
const char16_t* ParseCronField(const char16_t* field, uint32_t lower, uint32_t upper, uint64_t* set);

/// The five fields of a `crontime` value, in their order.
enum class CronFieldKind { kMinutes, kHours, kDays, kMonths, kWeekdays };

/// As above, for the field `kind` with what crontabs also write there: the
/// English three-letter names of months (jan to dec) and days of the week
/// (sun to sat), in any case, wherever a number may stand, and 7 for Sunday
/// in the days of the week (also as a range's end: 5-7 is Friday to Sunday).
/// A field without names or 7 compiles as ParseCronField compiles it.
const char16_t* ParseNamedCronField(const char16_t* field, CronFieldKind kind, uint64_t* set);

/// Compiles a whole `crontime` value: the five fields, or in their place one
/// of the shortcuts @yearly (@annually), @monthly, @weekly, @daily
/// (@midnight) and @hourly, in any case. Returns the position after the
/// last field or the shortcut (what follows is not examined), or null when
/// the value is bad; `*spec` is then to be discarded.
const char16_t* ParseCronTime(const char16_t* value, CronSpec* spec);

}  // namespace tovrin
