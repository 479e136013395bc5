// Where an installed service keeps its run history when -r does not say,
// and where the status and history verbs look for it.
#pragma once

#include <optional>

#include "base/text.h"

namespace tovrin {

/// Linux: /var/lib/tovrin/halvo.runs.jsonl, the same for "halvo install"
/// and the package's unit. Windows: beside the log, the log's path (LogPath,
/// or the executable's with ".log") with ".runs.jsonl" for its extension.
/// Nothing when the path cannot be had.
std::optional<Text> DefaultRunsPath();

}  // namespace tovrin
