// Reading the run history back, for the verbs and for the service itself:
// NAME.1 first, then NAME, so records come oldest first. Lines that are not
// records (a line cut short by a crash, a line from something else) are
// skipped and counted; a missing file is an empty history.
#pragma once

#include <cstddef>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/time.h"
#include "history/run_record.h"

namespace tovrin {

struct RunHistoryContents {
  std::vector<RunRecord> records;  // oldest first
  size_t skipped = 0;              // lines that were not records
  bool found = false;              // NAME or NAME.1 exists
  bool unreadable = false;         // one of them exists but could not be read
};

/// Splits `bytes` into lines and appends each record to `*out`, counting the
/// lines that are not records. Empty lines are neither. For tests and the
/// reader.
void ParseRunHistory(std::string_view bytes, RunHistoryContents* out);

/// Reads the history at `path` (and its rotated file `path`.1).
RunHistoryContents ReadRunHistory(const Text& path);

/// For each job recorded in the history at `path`, the latest due moment
/// recorded for it (UTC), whatever the run's outcome. On-start runs are not
/// jobs and are left out. An unreadable or missing history gives an empty map.
std::map<JobKey, FileTime> LatestDueByJob(const Text& path);

}  // namespace tovrin
