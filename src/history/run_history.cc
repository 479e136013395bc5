#include "history/run_history.h"

#include <atomic>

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

// Renames a full file to NAME.1 (the one before it goes) and starts anew.
// A file that is not regular (a device, a pipe) is never rotated: it only
// grows, like the log.
void RotateIfFullLocked(RunHistory& h, size_t line_size) {
  if (!h.file.IsOpen() || !h.file.regular()) return;
  const uint64_t size = h.file.Size();
  if (size == 0 || size + line_size <= h.rotate_past) return;
  std::string why;
  if (h.file.Rotate(h.path, RotatedHistoryPath(h.path), &why)) {
    h.rotate_past = kRunHistoryLimit;
    return;
  }
  h.rotate_past = size + kRunHistoryLimit;
  const Text reason = Utf8ToUtf16(why);
  LogWriter({u"run history '", h.path, u"' could not be rotated: ", reason});
}

}  // namespace

Text RotatedHistoryPath(const Text& path) { return path + u".1"; }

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
