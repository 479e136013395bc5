// The traces the log leaves where it cannot do its work: with no log, or
// with entries that never reach it, the service would otherwise run on
// without a word about it.
#pragma once

#include <string>

#include "base/text.h"

namespace tovrin {

/// Says that the log at `path` could not be opened and `why`, where the
/// platform has a channel for it: on Linux one line on standard error (the
/// journal under systemd); a Windows service has none and stays silent.
void ReportLogNotOpened(const Text& path, const std::string& why);

/// Says, on the same channel, that entries of the log at `path` were lost
/// or cut short and `why`. The log says it once per opening.
void ReportLogEntriesDropped(const Text& path, const std::string& why);

}  // namespace tovrin
