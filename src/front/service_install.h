// Installing and removing the service, with the outcome shown.
#pragma once

#include <optional>

#include "base/text.h"

namespace tovrin {

/// Most UTF-16 units of the registered command line, terminator included.
inline constexpr size_t kCommandLineUnits = 780;

/// Returns the command line the service is registered with: the quoted
/// executable, " srv", then -c, -l and -r with the quoted ConfPath, LogPath
/// and RunsPath where set; nothing when it would not fit kCommandLineUnits.
std::optional<Text> BuildServiceCommandLine(TextView executable);

/// Replaces each of ConfPath, LogPath and RunsPath that is set by its
/// absolute form (base/absolute_path.h); false when one cannot be had.
bool MakePathsAbsolute();

/// Registers (`install`) or removes the service and shows the outcome. An
/// install registers the absolute form of each path it was given, and
/// without -r keeps the run history at DefaultRunsPath().
void InstallService(bool install);

/// Returns the usage text (lines separated by CR LF).
Text UsageText();

}  // namespace tovrin
