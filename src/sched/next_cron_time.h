// The next moment at which a cron specification is due.
//
// A job is due at each instant whose local wall-clock minute its
// specification matches. Around a change of the zone's offset:
// - local minutes that the clock skips are due once, at the first instant
//   after the change;
// - local minutes that the clock shows twice are due at their first showing
//   only, unless the hours field holds every hour, in which case both
//   showings are due (a job that runs every few minutes keeps running
//   through the repeated hour; a daily job runs once).
// Counting from the previous due moment therefore never yields an occurrence
// twice and never passes one over.
#pragma once

#include "base/time.h"
#include "config/cron_spec.h"

namespace tovrin {

/// The local clock around one instant: the instant, its local form, and what
/// the search needs to know about the zone's offset changes near it.
struct LocalNow {
  FileTime utc = 0;     // the instant counted from
  SystemTime local;     // its local calendar form
  FileTime offset = 0;  // local minus UTC at `utc`, 100 ns units
  // No offset change in [utc, steady_until).
  FileTime steady_until = 0;
  // The change that ends the steady span when it was found, else kNoTime;
  // offset_after is the offset from it on.
  FileTime change_at = kNoTime;
  FileTime offset_after = 0;
  // When the clock went back shortly before `utc` and now shows a wall time
  // it showed before: the wall time (zone-less FileTime) at which the
  // repeated stretch ends. Else the smallest value.
  FileTime repeat_end = INT64_MIN;
};

/// Returns the local clock at `utc` under the process's zone. When the zone
/// conversion fails, the current local time stands in and the steady span
/// is empty (every search then converts on its own).
LocalNow LocalNowAt(FileTime utc);

/// Walks the local calendar for the earliest minute strictly after the
/// minute of `after` that `spec` matches, with the day rule of the
/// day-of-month and day-of-week fields. Writes it to `*found` (second 0);
/// false when no date within eight years of `after` matches (a specification
/// that nothing satisfies; the longest real gap is 29 February 2096 to 2104).
bool NextCronMinute(const SystemTime& after, const CronSpec& spec, SystemTime* found);

/// Returns the first instant (UTC) after `now.utc` at which `spec` is due
/// under the rule above; 0 when there is none or it lies outside the years
/// 1601 to 30827.
FileTime NextCronTime(const LocalNow& now, const CronSpec& spec);

}  // namespace tovrin
