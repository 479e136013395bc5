// What the status and history verbs share: their options, reading the
// history with a note of what was skipped, and the text forms of times
// and durations for a terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "base/time.h"
#include "history/run_record.h"

namespace tovrin {

/// The options of "status" and "history"; which ones a verb takes is its own.
struct RunVerbOptions {
  std::optional<Text> conf_path;   // -cPATH / --conf-file=PATH
  std::optional<Text> runs_path;   // -rPATH / --runs-file=PATH
  std::optional<Text> task;        // --task=NAME, lower case
  std::optional<Text> job;         // --job=NAME, lower case
  std::optional<uint32_t> last;    // --last=N
  bool json = false;               // --json
  bool failed = false;             // --failed
  bool output = false;             // --output
};

inline constexpr unsigned kAcceptsConf = 1, kAcceptsTask = 2, kAcceptsLast = 4, kAcceptsFailed = 8, kAcceptsJob = 16;
inline constexpr unsigned kAcceptsOutput = 32;

/// The OUTCOME cell of a run: its outcome's word, with the exit status of a
/// run that failed ("failed (3)").
std::string OutcomeCell(const RunRecord& record);

/// The JOB cell of a run of the job known as `job` (its name, else its
/// number, or "onstart"): "!" before it when the run did not succeed, so
/// that a grep for "^!" finds it.
std::string JobCell(const RunRecord* record, const std::string& job);

/// Fills `options` from `arguments`; -r and --json are always accepted, the
/// rest as `accepted` says. False when one is unknown, bad or given twice
/// (`*bad` receives it).
bool ParseRunVerbOptions(const std::vector<Text>& arguments, unsigned accepted, RunVerbOptions* options,
                         Text* bad);

/// A local time for a terminal: "2026-12-17 03:00:00", with ".mmm" when
/// `milliseconds`; "" for 0.
std::string LocalTimeText(FileTime utc, bool milliseconds = false);

/// A duration for a terminal: "0.012s", "59.999s", "2m03s", "5h02m03s",
/// "3d04h"; a negative one with "-".
std::string DurationText(FileTime ticks);

/// `text` with every control character (C0, DEL, C1) written as \xHH or
/// \u00HH, so that it can neither move nor restyle a terminal.
std::string TerminalSafe(std::string_view text);

/// Rows of cells printed as columns two spaces apart, padded to the widest
/// cell (counted in characters); the last column is not padded. Control
/// characters in cells are escaped (TerminalSafe).
std::string AlignedTable(const std::vector<std::vector<std::string>>& rows);

}  // namespace tovrin
