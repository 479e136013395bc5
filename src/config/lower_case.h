// Lower-casing of statement words and of the values of keywords that ask
// for it, as the platform's own text rules do it. A to Z always become
// a to z; other letters follow the platform's case table.
#pragma once

#include <cstddef>

namespace tovrin {

/// Lower-cases `count` units of `text` in place.
void LowerCase(char16_t* text, size_t count);

}  // namespace tovrin
