// The standard output and error of a verb run from a console: UTF-8 bytes,
// written as they are to a file or a pipe; on Windows a console is given
// the same text as UTF-16 (WriteConsoleW), which it shows whatever its
// code page.
#pragma once

#include <string_view>

namespace tovrin {

/// Writes `bytes` to standard output; false when they could not all be written.
bool WriteStandardOutput(std::string_view bytes);

/// Writes `bytes` to standard error; false when they could not all be written.
bool WriteStandardError(std::string_view bytes);

}  // namespace tovrin
