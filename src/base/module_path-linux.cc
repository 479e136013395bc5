/*
 * Reads the program's path from the kernel's /proc link and finds where its extension starts.
 */
#include <limits.h>
#include <unistd.h>

#include "base/module_path.h"

namespace tovrin {

std::optional<Text> ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path silently, so a full buffer counts as cut; it adds no terminator
  // either.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return std::nullopt;
  return Utf8ToUtf16(std::string_view(buffer, static_cast<size_t>(length)));
}

size_t ExtensionStart(TextView path) {
  const size_t slash = path.rfind(u'/');
  const size_t name = slash == TextView::npos ? 0 : slash + 1;
  const size_t dot = path.rfind(u'.');
  return dot == TextView::npos || dot < name ? path.size() : dot;
}

}  // namespace tovrin
