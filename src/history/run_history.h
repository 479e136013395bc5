// The service's run history: one record appended per run, from whichever
// worker thread ran it, to a file that is rotated once (to NAME.1) when it
// grows past kRunHistoryLimit, so that it never fills a disk. A failure to
// write never touches the run; the log says so once per spell of failures.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "history/run_record.h"

namespace tovrin {

/// The size past which the file is renamed to NAME.1 before the next
/// record: 4 MiB, about 14,000 records.
inline constexpr uint64_t kRunHistoryLimit = 4 * 1024 * 1024;

/// Starts keeping the history at `path` for this run of the service. Each
/// run brings its job's key with it. Opens the file at
/// once; when it cannot be opened the log says so and each record tries
/// again. Called by the service thread before any task runs.
void OpenRunHistory(const Text& path);

/// Stops keeping the history and closes its file. Called once no worker
/// can write any more.
void CloseRunHistory();

/// Whether a history is kept; cheap, for the hooks of every run.
bool RunHistoryKept();

/// Appends `record` as one line; thread-safe. Nothing when no history is kept.
void AppendRunRecord(const RunRecord& record);

/// The path of the rotated file: `path` + ".1".
Text RotatedHistoryPath(const Text& path);

}  // namespace tovrin
