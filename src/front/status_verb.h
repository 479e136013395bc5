// `halvo status` and `halvo history`: what the run history says, read while
// the service may be writing it.
#pragma once

#include <vector>

#include "base/text.h"

namespace tovrin {

/// Exit codes of both verbs.
inline constexpr int kRunVerbDone = 0;
inline constexpr int kRunVerbBadOption = 1;     // usage on standard error
inline constexpr int kRunVerbNoPath = 2;        // a default path cannot be had
inline constexpr int kRunVerbUnreadable = 3;    // the configuration (status) or history cannot be read
// status --failed: some job's last run did not succeed (a script's alarm).
inline constexpr int kRunVerbFailedRuns = 1;

/// `halvo status [-cCONF] [-rRUNS] [--json]`: one row per job of the
/// configuration, in its order, with its last run from the history and its
/// next due moment; the on-start task first when there is one.
int RunStatusVerb(const std::vector<Text>& arguments);

/// `halvo history [-rRUNS] [--task=NAME] [--last=N] [--json]`: the last N
/// records (20 unless told; 0: all), oldest first.
int RunHistoryVerb(const std::vector<Text>& arguments);

}  // namespace tovrin
