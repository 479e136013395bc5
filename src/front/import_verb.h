// `halvo import`: prints the configuration that runs a crontab's entries.
#pragma once

#include <vector>

#include "base/text.h"

namespace tovrin {

/// Exit codes of the import verb.
inline constexpr int kImportDone = 0;        // every line imported
inline constexpr int kImportBadOption = 1;   // a bad option; usage on standard error
inline constexpr int kImportUnreadable = 2;  // the crontab cannot be read
inline constexpr int kImportProblems = 3;    // a line could not be imported (kept as a comment)

/// Runs the import verb with the arguments after "import": [--system]
/// [FILE], where FILE "-" or none is standard input. The configuration goes
/// to standard output, a line that could not be imported is also named on
/// standard error. Returns one of the exit codes above.
int RunImportVerb(const std::vector<Text>& arguments);

}  // namespace tovrin
