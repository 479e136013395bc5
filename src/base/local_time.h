// The clock and the machine's time zone. Only CurrentUtc and UtcToLocal are
// platform calls (the zone is the process's: TZ on Linux and under Wine);
// LocalToUtc is built on them so that both builds map local times alike.
#pragma once

#include <string>

#include "base/time.h"

namespace tovrin {

/// Returns the current system time, UTC.
FileTime CurrentUtc();

/// Converts a UTC instant to local calendar time under the zone's rules for
/// that instant (daylight saving included); false when the platform refuses.
bool UtcToLocal(FileTime utc, SystemTime* local);

/// Returns the current local time (the fallback when a conversion fails,
/// and the log's time stamps); follows a change of the zone first. Linux:
/// while a watch on the zone's folder runs (ZoneWatchBegins), it looks at
/// the zone's file only after the watch saw a change, so that a time stamp
/// costs no system call; without a watch, at every call.
SystemTime CurrentLocalTime();

/// Makes local times follow a change of the machine's zone made while the
/// process runs: true when the zone changed since the last call (and is now
/// read anew). Windows follows by itself; Linux looks at the zone's file
/// (/etc/localtime, or the file that TZ names), one stat per call.
bool FollowZoneChanges();

/// Linux: a watch on ZoneFolder begins or ends (the due timer keeps one).
/// Windows: nothing.
void ZoneWatchBegins();
void ZoneWatchEnds();

/// Linux: called by a watch when something in ZoneFolder changed; the next
/// CurrentLocalTime looks at the zone's file. Windows: nothing.
void ZoneFolderChanged();

/// Linux: the folder of the zone's file, which the due timer watches so
/// that a change of zone wakes the service to select again; empty when TZ
/// gives the zone's rules itself. Windows: empty.
std::string ZoneFolder();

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
