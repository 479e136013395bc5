#include "history/run_history.h"

#include <atomic>

#include "base/file.h"
#include "base/sync.h"
#include "base/line_file.h"
#include "log/log.h"
#include "log/log_report.h"

namespace tovrin {
namespace {

struct RunHistory {
  Text path;
  LineFile file;
  Lock lock;
  bool failing = false;  // the last attempt failed and the log said so
  // After a rotation failed (said once in the log), the file grows by
  // another limit before the next attempt, rather than being closed and
  // opened again for every record.
  uint64_t rotate_past = kRunHistoryLimit;
  // The output folder failed to be written at the last attempt, and the
  // log said so.
  std::atomic<bool> output_failing{false};
};

// Made by the service thread before the first run and deleted after the
// last; workers read the pointer only while `kept` is set.
RunHistory* history = nullptr;
std::atomic<bool> kept{false};

// Logs the first failure of a spell; a write that works ends the spell.
void NoteFailure(RunHistory& h) {
  if (h.failing) return;
  h.failing = true;
  LogWriter({u"run history '", h.path.c_str(), u"' could not be written"});
  ReportHistoryNotWritten(h.path);
}

// The folder of an installed service's history (/var/lib/tovrin) is made
// on first use when the package did not make it.
bool OpenLocked(RunHistory& h) {
  return h.file.IsOpen() || h.file.Open(h.path, true) != LineFile::Opened::kFailed;
}

// The output files that the records in the history file at `path` name.
std::vector<std::string> OutputsNamedIn(const Text& path) {
  std::vector<std::string> names;
  size_t skipped = 0;
  LineReadLimits limits;
  // The whole rotated file, which is about the size at which it rotated.
  limits.most_bytes = 2 * kRunHistoryLimit + 8 * 1024 * 1024;
  ReadLines(
      path, limits,
      [&names](std::string_view line) {
        RunRecord record;
        if (DecodeRunRecord(line, &record) && !record.output.empty()) names.push_back(std::move(record.output));
      },
      &skipped);
  return names;
}

// Renames a full file to NAME.1 (the one before it goes) and starts anew.
// A file that is not regular (a device, a pipe) is never rotated: it only
// grows, like the log.
void RotateIfFullLocked(RunHistory& h, size_t line_size) {
  if (!h.file.IsOpen() || !h.file.regular()) return;
  const uint64_t size = h.file.Size();
  if (size == 0 || size + line_size <= h.rotate_past) return;
  std::string why;
  const std::vector<std::string> leaving = OutputsNamedIn(RotatedHistoryPath(h.path));
  if (h.file.Rotate(h.path, RotatedHistoryPath(h.path), &why)) {
    h.rotate_past = kRunHistoryLimit;
    // The records that named them are gone: so are they.
    for (const std::string& name : leaving) File::Remove(RunOutputPath(h.path, name));
    return;
  }
  h.rotate_past = size + kRunHistoryLimit;
  const Text reason = Utf8ToUtf16(why);
  LogWriter({u"run history '", h.path, u"' could not be rotated: ", reason});
}

}  // namespace

Text RotatedHistoryPath(const Text& path) { return path + u".1"; }

Text RunOutputFolder(const Text& path) { return path + u".d"; }

Text RunOutputPath(const Text& path, std::string_view name) {
  // The separator the path itself uses: a Windows path may have either.
  const char16_t separator = path.find(u'\\') != Text::npos ? u'\\' : u'/';
  return RunOutputFolder(path) + separator + Utf8ToUtf16(name);
}

std::string NewRunOutputName(FileTime start, uint32_t job) {
  // The start as digits (no ':', which Windows names may not have), the
  // job, and a count of this process's outputs, for two runs of a job
  // that begin in one millisecond.
  static std::atomic<uint32_t> count{0};
  std::string name;
  for (const char c : IsoUtcText(start)) {
    if (c != '-' && c != ':') name += c;
  }
  name += job == 0 ? std::string("-start") : "-job" + std::to_string(job);
  name += "-" + std::to_string(count.fetch_add(1) + 1) + ".out";
  return name;
}

bool SaveRunOutput(const std::string& name, std::string_view bytes) {
  if (!RunHistoryKept() || !IsRunOutputName(name)) return false;
  RunHistory& h = *history;
  const Text folder = RunOutputFolder(h.path);
  File file;
  std::string why;
  bool saved = false;
  if (File::MakeFolder(folder) && file.OpenForAppend(RunOutputPath(h.path, name), &why) != File::AppendOpen::kFailed) {
    // A name that is already there is this service's own (the open rules
    // saw to that): written anew. Anything but a regular file is left be.
    saved = file.RegularSize() >= 0 && file.Truncate(0) && file.Write(bytes.data(), bytes.size(), nullptr, &why);
    if (!file.Close()) saved = false;
  }
  if (saved) {
    h.output_failing.store(false);
  } else if (!h.output_failing.exchange(true)) {
    const Text reason = Utf8ToUtf16(why);
    LogWriter({u"run output folder '", folder.c_str(), u"' could not be written", why.empty() ? u"" : u": ", reason});
  }
  return saved;
}

void OpenRunHistory(const Text& path) {
  CloseRunHistory();
  history = new RunHistory;
  history->path = path;
  if (!OpenLocked(*history)) NoteFailure(*history);
  kept.store(true, std::memory_order_release);
}

void CloseRunHistory() {
  kept.store(false, std::memory_order_release);
  delete history;
  history = nullptr;
}

bool RunHistoryKept() { return kept.load(std::memory_order_acquire); }

void AppendRunRecord(const RunRecord& record) {
  if (!RunHistoryKept()) return;
  // Encoded before the lock: the lock is held only for the write itself.
  const std::string line = EncodeRunRecord(record);
  RunHistory& h = *history;
  h.lock.Enter();
  RotateIfFullLocked(h, line.size());
  if (OpenLocked(h) && h.file.AppendLine(line)) {
    h.failing = false;
  } else {
    NoteFailure(h);
  }
  h.lock.Leave();
}

}  // namespace tovrin
