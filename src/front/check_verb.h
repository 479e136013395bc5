// `halvo check`: reads the configuration as the service would and shows
// what the reader reported and, on request, what was compiled.
#pragma once

#include <optional>
#include <vector>

#include "base/text.h"
#include "base/time.h"

namespace tovrin {

/// How the reader's messages are printed: as the log has them, or as
/// "FILE:LINE: message" lines for editors and CI.
enum class CheckFormat { kLog, kGnu };

/// The options of the check verb.
struct CheckOptions {
  std::optional<Text> conf_path;  // -cPATH or --conf-file=PATH
  bool steps = false;             // --steps
  std::optional<uint32_t> next;   // --next=N: list the next N due moments
  std::optional<FileTime> from;   // --from=YYYY-MM-DDTHH:MM:SS (local), else now
  // --wake=YYYY-MM-DDTHH:MM:SS (local): show what the service starts when
  // its timer fires then, after a last due moment at --from.
  std::optional<FileTime> wake;
  std::optional<CheckFormat> format;  // --format=log (the default) or --format=gnu
  bool strict = false;                // --strict: warnings count as errors
};

/// Fills `options` from the arguments after "check"; false when one is not
/// an option of the verb or is given twice (`*bad` receives it).
bool ParseCheckOptions(const std::vector<Text>& arguments, CheckOptions* options, Text* bad);

/// Exit codes of the check verb.
inline constexpr int kCheckClean = 0;       // read, no error (warnings at most)
inline constexpr int kCheckBadOption = 1;   // a bad option; usage on standard error
inline constexpr int kCheckNoPath = 2;      // the default path cannot be had
inline constexpr int kCheckReported = 3;    // not read, an error, or with --strict a warning

/// Runs the check verb with the arguments after "check": the reader's log
/// entries on standard output, one a line, each error followed by its
/// hints, then the warnings (with --format=gnu its messages as
/// "FILE:LINE: message", "FILE:LINE: note: ..." and "FILE:LINE: warning: ..."
/// instead), then the listing with --steps,
/// then with --next the due moments as the service would select them, then
/// with --wake what a late timer would start, job by job.
/// Returns one of the exit codes above.
int RunCheckVerb(const std::vector<Text>& arguments);

}  // namespace tovrin
