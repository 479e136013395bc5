/*
 * Defines the process-wide paths, each empty until something assigns it.
 */
#include "base/paths.h"

namespace tovrin {

std::optional<Text> ConfPath;
std::optional<Text> LogPath;
std::optional<Text> RunsPath;

}  // namespace tovrin
