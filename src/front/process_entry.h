// The process entry: the verb, its options, and the one action it names.
#pragma once

#include <vector>

#include "base/text.h"

namespace tovrin {

/// Carries out the verb of `args` (args[0] is the program) and returns the
/// process exit code: 0 done, 1 no or unknown verb or a bad option (the
/// usage is shown, except after "srv"), 2 no default path; "check" has its own.
int ProcessEntry(const std::vector<Text>& args);

}  // namespace tovrin
