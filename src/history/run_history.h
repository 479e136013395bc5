// The service's run history: one record appended per run, from whichever
// worker thread ran it, to a file that is rotated once (to NAME.1) when it
// grows past kRunHistoryLimit, so that it never fills a disk. A failure to
// write never touches the run; the log says so once per spell of failures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "base/time.h"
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

/// The folder beside the history at `path` that keeps the runs' outputs:
/// `path` + ".d". A file in it goes when the record that names it leaves
/// the rotated file.
Text RunOutputFolder(const Text& path);

/// The path of the output file `name` of the history at `path`.
Text RunOutputPath(const Text& path, std::string_view name);

/// A new name for the output of a run that began at `start` (UTC), of job
/// `job` (0: the on-start task); unique within the folder.
std::string NewRunOutputName(FileTime start, uint32_t job);

/// Writes `bytes` as the output file `name` of the history kept now,
/// making the folder when it is missing, under the open rules of the
/// history itself. False when no history is kept or it could not be
/// written; the log says so once per spell of failures.
bool SaveRunOutput(const std::string& name, std::string_view bytes);

}  // namespace tovrin
