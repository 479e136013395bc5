// How the bytes of the configuration file become its text. On Windows the
// file is UTF-16LE; on Linux it is UTF-16LE when it begins with the
// byte-order mark FF FE and UTF-8 otherwise, so that any editor will do.
#pragma once

#include <string>
#include <string_view>

#include "base/text.h"

namespace tovrin {

/// Returns the text of a configuration file read as `bytes`, decoded as
/// this platform reads configuration files. A zero unit in it ends the text
/// for the reader.
Text ConfigurationText(std::string_view bytes);

/// Returns UTF-16LE bytes as text; an odd last byte is dropped and a
/// byte-order mark is kept (the reader skips it as a blank).
Text TextFromUtf16Le(std::string_view bytes);

/// Returns UTF-8 bytes as text, without a leading byte-order mark; each
/// byte that is not UTF-8 is kept as its lone surrogate (base/text.h), so
/// that it reaches command lines, paths and the log unchanged.
Text TextFromUtf8(std::string_view bytes);

/// Returns the bytes of a configuration file that holds the UTF-8 text
/// `utf8`, as this platform reads it back: Linux the text as it is, Windows
/// UTF-16LE with the byte-order mark.
std::string ConfigurationBytes(std::string_view utf8);

}  // namespace tovrin
