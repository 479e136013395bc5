// The date and time picture language of the %D{...} and %T{...} codes,
// formatted with the en-US names. Windows has the platform's own formatter
// for the user's locale; this one serves every other build, so that the same
// picture means the same there.
#pragma once

#include <cstddef>

#include "base/text.h"
#include "base/time.h"

namespace tovrin {

/// Which picture letters count: a date picture knows d, M, y and g; a time
/// picture knows h, H, m, s and t. Letters of the other kind are copied.
enum class PictureKind { kDate, kTime };

/// Writes `time` formatted by `picture` into `out`, which has room for
/// `capacity` units including the terminator. Returns the length written
/// (without the terminator); 0, with `out` empty when capacity allows,
/// when the text does not fit. An empty picture gives an empty text.
size_t FormatPicture(PictureKind kind, TextView picture, const SystemTime& time, char16_t* out,
                     size_t capacity);

}  // namespace tovrin
