/*
 * Puts the result of getcwd in front of a relative path as plain text, without looking the path
 * up.
 */
#include <limits.h>
#include <unistd.h>

#include "base/absolute_path.h"

namespace tovrin {

std::optional<Text> AbsolutePath(TextView path) {
  if (path.empty() || path[0] == u'/') return Text(path);
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return std::nullopt;
  Text absolute = Utf8ToUtf16(buffer);
  // In the root folder getcwd gives "/", so "a" becomes "/a".
  if (absolute.empty() || absolute.back() != u'/') absolute += u'/';
  return absolute.append(path);
}

}  // namespace tovrin
