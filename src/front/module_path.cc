/*
 * Cuts the executable's path at its last '.' and appends the extension; an unreadable path comes
 * back as nothing.
 */
#include "front/module_path.h"

namespace tovrin {

std::optional<Text> ModulePathWithExtension(TextView extension) {
  std::optional<Text> path = ExecutablePath();
  if (!path) return std::nullopt;
  const size_t dot = path->rfind(u'.');
  path->resize(dot == Text::npos ? 0 : dot);
  path->append(extension);
  return path;
}

}  // namespace tovrin
