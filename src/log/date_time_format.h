// The current local date and time in a picture of the task author's choice,
// as the %D{...} and %T{...} codes show them.
#pragma once

#include <cstddef>

#include "log/picture_format.h"

namespace tovrin {

/// Writes the current local date (kDate) or time (kTime) formatted by the
/// zero-ended `picture` into `out` (room for `capacity` units including the
/// terminator). Returns the length written without the terminator; 0 when
/// it cannot be formatted. Windows formats with the user's locale; other
/// builds with FormatPicture and the en-US names.
size_t FormatCurrentDateTime(PictureKind kind, const char16_t* picture, char16_t* out,
                             size_t capacity);

}  // namespace tovrin
