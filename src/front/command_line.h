// The process's command line as the system's texts.
#pragma once

#include <vector>

#include "base/text.h"

namespace tovrin {

/// Returns the arguments of the process, the program name first, as UTF-16
/// texts (on Windows from the wide command line, not from `argv`).
std::vector<Text> CommandLineArguments(int argc, char** argv);

}  // namespace tovrin
