#include <windows.h>

#include "log/date_time_format.h"

namespace tovrin {

size_t FormatCurrentDateTime(PictureKind kind, const char16_t* picture, char16_t* out,
                             size_t capacity) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const wchar_t* format = reinterpret_cast<const wchar_t*>(picture);
  wchar_t* buffer = reinterpret_cast<wchar_t*>(out);
  const int size = static_cast<int>(capacity);
  // No date or time given: the platform takes the current local one. An
  // empty picture is passed as it is, not as a request for the locale's
  // default format.
  const int written = kind == PictureKind::kDate
                          ? GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, format, buffer, size)
                          : GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, format, buffer, size);
  if (written <= 0) {
    if (capacity > 0) out[0] = 0;
    return 0;
  }
  return static_cast<size_t>(written) - 1;
}

}  // namespace tovrin
