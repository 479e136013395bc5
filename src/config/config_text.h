// How the bytes of the configuration file become its text. Both builds read
// the same files the same way: UTF-16LE (what the format was made for) and
// UTF-8 (what most editors write today), told apart by their byte-order
// marks or, without one, by the NUL bytes that UTF-16 text of Latin
// letters has in every second place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text.h"

namespace tovrin {

/// How many bytes from the start are looked at for a NUL byte.
inline constexpr size_t kEncodingSniffBytes = 512;

/// Returns the text of a configuration file read as `bytes`: UTF-16LE when
/// it begins with FF FE, UTF-8 when it begins with EF BB BF, else UTF-16LE
/// when its first kEncodingSniffBytes bytes hold a NUL byte and UTF-8 when
/// they hold none. A zero unit in it ends the text for the reader.
Text ConfigurationText(std::string_view bytes);

/// Returns UTF-16LE bytes as text; an odd last byte is dropped and a
/// byte-order mark is kept (the reader skips it as a blank).
Text TextFromUtf16Le(std::string_view bytes);

/// Returns UTF-8 bytes as text, without a leading byte-order mark; each
/// byte that is not UTF-8 is kept as its lone surrogate (base/text.h), so
/// that it reaches command lines, paths and the log unchanged.
Text TextFromUtf8(std::string_view bytes);

/// Returns the bytes of a configuration file that holds the UTF-8 text
/// `utf8`, as this platform writes it: Linux the text as it is, Windows
/// UTF-16LE with the byte-order mark.
std::string ConfigurationBytes(std::string_view utf8);

/// True when `text` holds something besides blanks (a zero unit counts as
/// something): a file that holds only blanks is empty to the reader.
bool HoldsMoreThanBlanks(TextView text);

}  // namespace tovrin
