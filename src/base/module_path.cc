/*
 * Cuts the executable's path at ExtensionStart and appends `extension`, which brings its own dot.
 */
#include "base/module_path.h"

namespace tovrin {

std::optional<Text> ModulePathWithExtension(TextView extension) {
  std::optional<Text> path = ExecutablePath();
  if (!path) return std::nullopt;
  path->resize(ExtensionStart(*path));
  path->append(extension);
  return path;
}

}  // namespace tovrin
