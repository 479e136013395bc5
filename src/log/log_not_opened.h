// The one trace left when the log cannot be opened: with no log, the service
// would otherwise run without a word about it.
#pragma once

#include <string>

#include "base/text.h"

namespace tovrin {

/// Says that the log at `path` could not be opened and `why`, where the
/// platform has a channel for it: on Linux one line on standard error (the
/// journal under systemd); a Windows service has none and stays silent.
void ReportLogNotOpened(const Text& path, const std::string& why);

}  // namespace tovrin
