#include "history/run_history_reader.h"

#include "history/history_file.h"
#include "history/run_history.h"

namespace tovrin {
namespace {

void ReadOne(const Text& path, RunHistoryContents* out) {
  std::string bytes;
  switch (HistoryFile::ReadAll(path, &bytes)) {
    case HistoryFile::Read::kMissing: return;
    case HistoryFile::Read::kFailed:
      out->found = true;
      out->unreadable = true;
      return;
    case HistoryFile::Read::kRead: break;
  }
  out->found = true;
  ParseRunHistory(bytes, out);
}

}  // namespace

void ParseRunHistory(std::string_view bytes, RunHistoryContents* out) {
  // One record a line, as good as always: room for them all at once.
  size_t lines = 0;
  for (const char c : bytes) lines += c == '\n';
  out->records.reserve(out->records.size() + lines + 1);
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    RunRecord record;
    if (DecodeRunRecord(line, &record)) {
      out->records.push_back(std::move(record));
    } else {
      ++out->skipped;
    }
  }
}

RunHistoryContents ReadRunHistory(const Text& path) {
  RunHistoryContents contents;
  ReadOne(RotatedHistoryPath(path), &contents);
  ReadOne(path, &contents);
  return contents;
}

std::map<JobKey, FileTime> LatestDueByJob(const Text& path) {
  std::map<JobKey, FileTime> latest;
  for (const RunRecord& record : ReadRunHistory(path).records) {
    if (record.on_start()) continue;
    FileTime& due = latest[JobKeyOf(record)];
    if (record.due > due) due = record.due;
  }
  return latest;
}

}  // namespace tovrin
