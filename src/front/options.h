// The options of "srv" and "install": the paths of the configuration file,
// of the log and of the run history, each given at most once, -cPATH /
// --conf-file=PATH, -lPATH / --log-file=PATH and -rPATH / --runs-file=PATH.
#pragma once

#include <string>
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

/// For the line that reports the bad option `bad` among `arguments`: when
/// it is no option and the argument before it is a bare -c, -l or -r, whose
/// path is the rest of its own argument, the text ": no blank between -c and the path" (with
/// that option's letter); otherwise nothing.
std::string BlankAfterOptionNote(const std::vector<Text>& arguments, const Text& bad);

}  // namespace tovrin
