// The absolute form of a path given on a command line, for what outlives
// the folder it was given in: a service runs in the service manager's
// folder, not in the administrator's.
#pragma once

#include <optional>

#include "base/text.h"

namespace tovrin {

/// Returns `path` resolved against the current folder. Windows: the full
/// path as GetFullPathNameW forms it ("." and ".." removed, a drive-relative
/// path completed). Linux: an absolute path unchanged, any other after the
/// current folder and a '/' (no link is followed, so ".." stays as written
/// and means what it meant from the current folder). An empty path stays
/// empty; nothing when the current folder cannot be had.
std::optional<Text> AbsolutePath(TextView path);

}  // namespace tovrin
