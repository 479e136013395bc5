#include <windows.h>

#include "base/module_path.h"

namespace tovrin {

std::optional<Text> ExecutablePath() {
  // A path that fills the buffer may have been cut: refuse it rather than
  // derive paths from a truncated one.
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return Text(reinterpret_cast<const char16_t*>(buffer), length);
}

size_t ExtensionStart(TextView path) {
  const size_t dot = path.rfind(u'.');
  return dot == TextView::npos ? 0 : dot;
}

}  // namespace tovrin
