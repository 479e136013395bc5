/*
 * Reads the local time anew on each call and formats it with the portable FormatPicture.
 */
#include "log/date_time_format.h"

#include "base/local_time.h"

namespace tovrin {

size_t FormatCurrentDateTime(PictureKind kind, const char16_t* picture, char16_t* out,
                             size_t capacity) {
  return FormatPicture(kind, picture, CurrentLocalTime(), out, capacity);
}

}  // namespace tovrin
