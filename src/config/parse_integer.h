// The integer reader of the configuration language and the cron fields.
#pragma once

#include <cstdint>

namespace tovrin {

/// Reads an integer from a zero-ended text: blanks (32, 9, 160), one
/// optional sign directly before the digits, decimal or 0x hexadecimal
/// digits. Returns 0 when no digit was read; `*end` (if given) receives the
/// unit after the last digit, or the very start of `text` when no digit was
/// read. `*fits` (if given) tells whether the number fits 32 bits, as an
/// unsigned number or, with '-', as a signed one (-2147483648 and up); a
/// number that does not is a bad value to every caller, and the result is
/// then its low 32 bits.
int32_t ParseInteger(const char16_t* text, const char16_t** end = nullptr, bool* fits = nullptr);

}  // namespace tovrin
