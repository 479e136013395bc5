/*
 * Leaves the resolving to GetFullPathNameW, calling it again with a larger buffer until the result
 * fits.
 */
#include <windows.h>

#include "base/absolute_path.h"

namespace tovrin {

std::optional<Text> AbsolutePath(TextView path) {
  if (path.empty()) return Text();
  const Text given(path);
  const auto* native = reinterpret_cast<const wchar_t*>(given.c_str());
  Text full(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(native, static_cast<DWORD>(full.size()),
                                          reinterpret_cast<wchar_t*>(full.data()), nullptr);
    if (length == 0) return std::nullopt;
    // A length that fits leaves out the terminator, so it is below the buffer's size: 259 fits in
    // MAX_PATH (260).
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);  // too small: `length` counts the terminator too
  }
}

}  // namespace tovrin
