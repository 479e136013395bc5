// `halvo check --format=gnu`: the reader's messages in the form that
// compilers use, "FILE:LINE: message", which editors' error lists and CI
// annotations pick up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/text.h"

namespace tovrin {

/// The line for one log entry's text (without separator and time stamp):
/// "FILE:LINE: message" when the message quotes `line_number` as its
/// "in line N", "FILE: message" when it names no line, and nothing for the
/// lines that open and close every read. The message loses its leading
/// blanks and keeps its words; `file` is the configuration path as given.
std::optional<std::string> GnuMessageLine(TextView file, TextView message, int32_t line_number);

}  // namespace tovrin
