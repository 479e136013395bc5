// UTF-16 text, the form every text of the system has inside the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin {

using Text = std::u16string;
using TextView = std::u16string_view;

// Bytes that are not UTF-8 (a file name in Latin-1, say) pass through the
// UTF-16 core unchanged: each such byte B (0x80 to 0xFF) becomes the lone
// surrogate U+DC00 + B, which no valid UTF-8 decodes into, and becomes the
// byte B again on the way out. So a path or a text read as UTF-8 names the
// same bytes when it is written back.

/// Returns the UTF-16 form of UTF-8 bytes; each byte of an invalid sequence
/// becomes its lone surrogate U+DC80..U+DCFF.
Text Utf8ToUtf16(std::string_view utf8);

/// Returns the UTF-8 form of UTF-16 units; a lone surrogate U+DC80..U+DCFF
/// becomes its byte again, any other lone surrogate U+FFFD.
std::string Utf16ToUtf8(TextView text);

/// Writes the UTF-8 form of `count` units into `out` (room for 3 bytes a unit);
/// returns the number of bytes written.
size_t EncodeUtf8(const char16_t* units, size_t count, char* out);

/// Returns ASCII text widened to UTF-16 (for literals built at run time).
Text Widen(std::string_view ascii);

/// Lower-cases A to Z in place, as the configuration reader folds keywords.
void LowerAscii(Text* text);

/// Returns the length of a zero-ended UTF-16 text.
size_t TextLength(const char16_t* text);

/// Returns `value` in signed decimal as UTF-16.
Text DecimalText(int64_t value);

/// Reads `text` as 1 to 9 decimal digits and nothing else (no sign, no
/// blank); false for anything else. The one reader of counts in options and
/// of fixed-width fields in times (the configuration language's numbers
/// have their own, ParseInteger).
template <typename Char>
bool ParseDigits(std::basic_string_view<Char> text, uint32_t* out) {
  if (text.empty() || text.size() > 9) return false;
  uint32_t value = 0;
  for (const Char c : text) {
    if (c < Char('0') || c > Char('9')) return false;
    value = value * 10 + static_cast<uint32_t>(c - Char('0'));
  }
  *out = value;
  return true;
}

}  // namespace tovrin
