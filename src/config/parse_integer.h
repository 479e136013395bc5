// The integer reader of the configuration language and the cron fields.
#pragma once

#include <cstdint>

namespace tovrin {

/// Reads an integer from a zero-ended text: blanks (32, 9, 160), one
/// optional sign directly before the digits, decimal or 0x hexadecimal
/// digits, wrapping in 32 bits without a check. Returns 0 when no digit was
/// read; `*end` (if given) receives the unit after the last digit, or the
/// very start of `text` when no digit was read.
int32_t ParseInteger(const char16_t* text, const char16_t** end = nullptr);

}  // namespace tovrin
