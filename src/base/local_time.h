// The clock and the machine's time zone. Only CurrentUtc and UtcToLocal are
// platform calls (the zone is the process's: TZ on Linux and under Wine);
// LocalToUtc is built on them so that both builds map local times alike.
#pragma once

#include "base/time.h"

namespace tovrin {

/// Returns the current system time, UTC.
FileTime CurrentUtc();

/// Converts a UTC instant to local calendar time under the zone's rules for
/// that instant (daylight saving included); false when the platform refuses.
bool UtcToLocal(FileTime utc, SystemTime* local);

/// Returns the current local time (the fallback when a conversion fails).
SystemTime CurrentLocalTime();

/// Converts a local calendar time to UTC with the offset in force at that
/// local time. A local time that the clock skips maps to the first instant
/// after the change; one that the clock shows twice maps to its first
/// showing. False for a date that does not exist.
bool LocalToUtc(const SystemTime& local, FileTime* utc);

/// Like LocalToUtc, and also tells whether the local time is shown twice
/// (`*second_showing` receives the later instant then, else the same one).
bool LocalToUtcBoth(const SystemTime& local, FileTime* first_showing,
                    FileTime* second_showing);

/// Returns the offset of local time from UTC at `utc`, in 100 ns units
/// (positive east of Greenwich); 0 when the conversion fails.
FileTime UtcOffsetAt(FileTime utc);

}  // namespace tovrin
