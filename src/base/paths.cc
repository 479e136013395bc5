#include "base/paths.h"

namespace tovrin {

std::optional<Text> ConfPath;
std::optional<Text> LogPath;

}  // namespace tovrin
