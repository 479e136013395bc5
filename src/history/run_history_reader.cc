#include "history/run_history_reader.h"

#include "history/run_history.h"

namespace tovrin {
namespace {

// One line of the history: a record, or a line skipped and counted.
void TakeLine(std::string_view line, RunHistoryContents* out) {
  RunRecord record;
  if (DecodeRunRecord(line, &record)) {
    out->records.push_back(std::move(record));
  } else {
    ++out->skipped;
  }
}

// False when the read gave way.
bool ReadOne(const Text& path, RunHistoryContents* out, Waitable* give_up) {
  // The records of a file that turns out unreadable half way are dropped
  // with it, as those of a refused one are never taken.
  const size_t records_before = out->records.size();
  const size_t skipped_before = out->skipped;
  const LineRead read = ReadLines(
      path, RunHistoryReadLimits(), [out](std::string_view line) { TakeLine(line, out); }, &out->skipped,
      give_up);
  if (read == LineRead::kMissing) return true;
  out->found = true;
  if (read == LineRead::kRead) return true;
  out->records.resize(records_before);
  out->skipped = skipped_before;
  if (read == LineRead::kGaveUp) {
    out->gave_up = true;
    return false;
  }
  out->unreadable = true;
  return true;
}

}  // namespace

LineReadLimits RunHistoryReadLimits() {
  LineReadLimits limits;
  limits.longest_line = 8 * 1024;
  limits.most_bytes = kRunHistoryLimit;
  return limits;
}

void ParseRunHistory(std::string_view bytes, RunHistoryContents* out) {
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    TakeLine(line, out);
  }
}

RunHistoryContents ReadRunHistory(const Text& path, Waitable* give_up) {
  RunHistoryContents contents;
  if (!ReadOne(RotatedHistoryPath(path), &contents, give_up) || !ReadOne(path, &contents, give_up)) {
    contents.records.clear();
  }
  return contents;
}

std::map<JobKey, FileTime> LatestDueByJob(const Text& path, Waitable* give_up) {
  std::map<JobKey, FileTime> latest;
  for (const RunRecord& record : ReadRunHistory(path, give_up).records) {
    if (!record.of_job()) continue;
    FileTime& due = latest[JobKeyOf(record)];
    if (record.due > due) due = record.due;
  }
  return latest;
}

}  // namespace tovrin
