// The options of "srv" and "install": the paths of the configuration file
// and of the log, each given at most once, -cPATH / --conf-file=PATH and
// -lPATH / --log-file=PATH.
#pragma once

#include <vector>

#include "base/text.h"

namespace tovrin {

inline constexpr int kOptionsAccepted = 0;
inline constexpr int kBadOption = 1;
inline constexpr int kNoDefaultPath = 2;

/// Sets ConfPath and LogPath from `args[first..]`; with `fill_defaults` the
/// missing ones become the executable's path with ".conf" / ".log".
/// Returns kOptionsAccepted, kBadOption or kNoDefaultPath.
int ParseOptions(const std::vector<Text>& args, size_t first, bool fill_defaults);

}  // namespace tovrin
