// Paths derived from the running executable's own path, so that the
// defaults do not depend on the current folder (a service's is not the
// executable's).
#pragma once

#include <optional>

#include "base/text.h"

namespace tovrin {

/// Returns the full path of the running executable, or nothing when it
/// cannot be read or does not fit the platform's path buffer.
std::optional<Text> ExecutablePath();

/// Returns the executable's path with its extension replaced by `extension`:
/// everything from the last '.' on (the search does not stop at folder
/// separators; with no '.' the whole path) becomes `extension`.
std::optional<Text> ModulePathWithExtension(TextView extension);

}  // namespace tovrin
