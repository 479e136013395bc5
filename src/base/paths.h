// The process-wide file paths, fixed by the process entry from the
// command line (or derived from the executable's path) and read by the
// configuration reader and the log for the life of the process.
#pragma once

#include <optional>

#include "base/text.h"

namespace tovrin {

/// Path of the configuration file; empty optional when not set.
extern std::optional<Text> ConfPath;

/// Path of the log file; empty optional when not set.
extern std::optional<Text> LogPath;

/// Path of the run history; empty optional when none is kept.
extern std::optional<Text> RunsPath;

}  // namespace tovrin
