#include <algorithm>

#include "base/file.h"
#include "front/installed_service.h"
#include "front/options.h"
#include "front/result_text.h"
#include "front/run_table.h"
#include "front/runs_path.h"
#include "front/standard_output.h"
#include "front/status_verb.h"
#include "history/run_history.h"
#include "history/run_history_reader.h"

namespace tovrin {
namespace {

constexpr std::string_view kUsage =
    "usage: halvo history [-rPATH | --runs-file=PATH] [--task=NAME] [--job=NAME] [--last=N] [--failed] [--output] [--json]\n";

constexpr uint32_t kDefaultLast = 20;

// The job a run was for: its name, else its number; a failure task's run
// says whose failure it answered.
std::string JobText(const RunRecord& record) {
  if (record.on_start()) return "onstart";
  std::string job = record.name.empty() ? std::to_string(record.job) : record.name;
  return record.of_job() ? job : "onfailure(" + job + ")";
}

std::vector<std::string> Cells(const RunRecord& record) {
  const bool ran = OutcomeRan(record.outcome);
  return {LocalTimeText(record.due, true),
          JobCell(&record, JobText(record)),
          record.task,
          DurationText(record.start - record.due),
          ran ? DurationText(record.end - record.start) : "",
          OutcomeCell(record),
          record.has_status ? std::to_string(record.errorlevel) : "",
          record.has_status ? ResultText(record.result) : ""};
}

// What a run's programs printed, under its line, each line indented. A file
// that is missing or cannot be read is said in one line: the history goes
// on.
void AppendOutput(const RunRecord& record, const Text& runs_path, std::string* out) {
  constexpr std::string_view kIndent = "    ";
  if (record.output_bytes == 0) return;
  if (record.output.empty()) {
    *out += std::string(kIndent) + "(" + std::to_string(record.output_bytes) + " bytes printed, not kept)\n";
    return;
  }
  const Text path = RunOutputPath(runs_path, record.output);
  File file;
  std::string why;
  switch (file.OpenToRead(path, &why)) {
    case File::ReadOpen::kOpened: break;
    case File::ReadOpen::kMissing:
      *out += std::string(kIndent) + "(output " + Utf16ToUtf8(path) + " is missing)\n";
      return;
    case File::ReadOpen::kRefused:
    case File::ReadOpen::kFailed:
      *out += std::string(kIndent) + "(output " + Utf16ToUtf8(path) + " cannot be read" +
              (why.empty() ? "" : ": " + why) + ")\n";
      return;
  }
  bool line_start = true;
  char chunk[64 * 1024];
  size_t got = 0;
  while (file.Read(chunk, sizeof chunk, &got) && got > 0) {
    for (const char c : std::string_view(chunk, got)) {
      if (line_start) out->append(kIndent);
      out->push_back(c);
      line_start = c == '\n';
    }
    // Written as it is read: an output may be large, the verb stays small.
    WriteStandardOutput(*out);
    out->clear();
  }
  if (!line_start) out->push_back('\n');
}

}  // namespace

int RunHistoryVerb(const std::vector<Text>& arguments) {
  RunVerbOptions options;
  Text bad;
  if (!ParseRunVerbOptions(arguments, kAcceptsTask | kAcceptsJob | kAcceptsLast | kAcceptsFailed | kAcceptsOutput, &options, &bad)) {
    WriteStandardError("halvo history: bad option '" + Utf16ToUtf8(bad) + "'" + BlankAfterOptionNote(arguments, bad) +
                       "\n");
    WriteStandardError(kUsage);
    return kRunVerbBadOption;
  }
  // The running service's history, unless given.
  if (!options.runs_path) options.runs_path = LookUpPaths(QueryInstalledService(), Text(), std::nullopt).runs;
  if (!options.runs_path) return kRunVerbNoPath;

  const RunHistoryContents history = ReadRunHistory(*options.runs_path);
  const std::string path = Utf16ToUtf8(*options.runs_path);
  if (history.unreadable) WriteStandardError("halvo history: " + path + " cannot be read\n");
  if (history.skipped != 0) {
    WriteStandardError("halvo history: " + std::to_string(history.skipped) + " lines of " + path +
                       " skipped, not records\n");
  }
  std::vector<const RunRecord*> chosen;
  const std::string task = options.task ? Utf16ToUtf8(*options.task) : std::string();
  const std::string job = options.job ? Utf16ToUtf8(*options.job) : std::string();
  for (const RunRecord& record : history.records) {
    if (options.task && record.task != task) continue;
    if (options.job && record.name != job) continue;
    if (options.failed && !OutcomeIsFailure(record.outcome)) continue;
    chosen.push_back(&record);
  }
  // In the order the runs were due: runs that overlap end, and are written,
  // in another.
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const RunRecord* a, const RunRecord* b) { return a->due < b->due; });
  const uint32_t last = options.last.value_or(kDefaultLast);
  if (last != 0 && chosen.size() > last) chosen.erase(chosen.begin(), chosen.end() - last);

  std::string out;
  if (options.json) {
    // The records as the file holds them, one a line.
    for (const RunRecord* record : chosen) {
      out += EncodeRunRecord(*record, record->output.empty()
                                          ? std::string()
                                          : Utf16ToUtf8(RunOutputPath(*options.runs_path, record->output)));
    }
  } else if (!history.found) {
    out = "no history at " + path + "\n";
  } else {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"DUE", "JOB", "TASK", "LATE", "TOOK", "OUTCOME", "ERRORLEVEL", "RESULT"});
    for (const RunRecord* record : chosen) rows.push_back(Cells(*record));
    out = AlignedTable(rows);
    if (options.output) {
      // Each run's output under its row: the table is cut at its line ends.
      const std::string table = std::move(out);
      out.clear();
      size_t at = 0;
      for (size_t row = 0; at < table.size(); ++row) {
        const size_t end = table.find('\n', at);
        const size_t next = end == std::string::npos ? table.size() : end + 1;
        out.append(table, at, next - at);
        at = next;
        if (row > 0 && row <= chosen.size()) AppendOutput(*chosen[row - 1], *options.runs_path, &out);
      }
    }
  }
  WriteStandardOutput(out);
  return history.unreadable ? kRunVerbUnreadable : kRunVerbDone;
}

}  // namespace tovrin
