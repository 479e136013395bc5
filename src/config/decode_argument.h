// Decoding of statement values by their keyword's argument kind: into the
// argument word of a step, into a setting applied at once, or a rejection.
#pragma once

#include "config/reader_state.h"

namespace tovrin {

/// Decodes the value in `state` of a statement of `keyword` (any kind but
/// ArgBlock and ArgCronSpec): appends its step, applies it, or reports it.
/// May change the value.
void DecodeArgument(int keyword, ReaderState& state);

/// Decodes one escape (backslash, u/U/x/X, four hexadecimal digits) at
/// `position` in place: the backslash becomes the code and the five units
/// after it U+FFFD. Returns the position of the escape's last unit, or
/// `position` itself when there is no escape to decode there.
char16_t* DecodeEscape(char16_t* position);

}  // namespace tovrin
