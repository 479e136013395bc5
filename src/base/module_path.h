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

/// Returns the executable's path with its extension replaced by `extension`.
std::optional<Text> ModulePathWithExtension(TextView extension);

/// Returns where the extension of the executable's `path` begins, the
/// part that ModulePathWithExtension replaces. Windows: the last '.' of the
/// whole path (the search does not stop at folder separators), or 0 when
/// there is none. Linux, where programs rarely have an extension and folder
/// names often hold a '.': the last '.' of the file name, or the end.
size_t ExtensionStart(TextView path);

}  // namespace tovrin
