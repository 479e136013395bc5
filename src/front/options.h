// The options of "srv" and "install": the paths of the configuration file,
// of the log and of the run history, each given at most once, -cPATH /
// --conf-file=PATH, -lPATH / --log-file=PATH and -rPATH / --runs-file=PATH.
#pragma once

#include <vector>

#include "base/text.h"

namespace tovrin {

inline constexpr int kOptionsAccepted = 0;
inline constexpr int kBadOption = 1;
inline constexpr int kNoDefaultPath = 2;

/// Sets ConfPath, LogPath and RunsPath from `args[first..]`; with
/// `fill_defaults` a missing ConfPath or LogPath becomes the executable's
/// path with ".conf" / ".log" (RunsPath has no default: no history is kept).
/// Returns kOptionsAccepted, kBadOption or kNoDefaultPath.
int ParseOptions(const std::vector<Text>& args, size_t first, bool fill_defaults);

}  // namespace tovrin
