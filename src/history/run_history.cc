#include "history/run_history.h"

#include <atomic>

#include "base/sync.h"
#include "history/history_file.h"
#include "log/log.h"
#include "log/log_report.h"

namespace tovrin {
namespace {

struct RunHistory {
  Text path;
  std::vector<std::string> schedules;
  HistoryFile file;
  Lock lock;
  bool failing = false;  // the last attempt failed and the log said so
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

bool OpenLocked(RunHistory& h) { return h.file.IsOpen() || h.file.Open(h.path); }

// Renames a full file to NAME.1 (the one before it goes) and starts anew.
void RotateLocked(RunHistory& h) {
  h.file.Close();
  HistoryFile::Replace(h.path, RotatedHistoryPath(h.path));
  h.file.Open(h.path);
}

}  // namespace

Text RotatedHistoryPath(const Text& path) { return path + u".1"; }

void OpenRunHistory(const Text& path, std::vector<std::string> schedules) {
  CloseRunHistory();
  history = new RunHistory;
  history->path = path;
  history->schedules = std::move(schedules);
  if (!OpenLocked(*history)) NoteFailure(*history);
  kept.store(true, std::memory_order_release);
}

void CloseRunHistory() {
  kept.store(false, std::memory_order_release);
  delete history;
  history = nullptr;
}

bool RunHistoryKept() { return kept.load(std::memory_order_acquire); }

const std::string& RunHistorySchedule(uint32_t index) {
  static const std::string kNone;
  if (!RunHistoryKept() || index >= history->schedules.size()) return kNone;
  return history->schedules[index];
}

void AppendRunRecord(const RunRecord& record) {
  if (!RunHistoryKept()) return;
  // Encoded before the lock: the lock is held only for the write itself.
  const std::string line = EncodeRunRecord(record);
  RunHistory& h = *history;
  h.lock.Enter();
  if (h.file.IsOpen() && h.file.size() != 0 && h.file.size() + line.size() > kRunHistoryLimit) {
    RotateLocked(h);
  }
  if (OpenLocked(h) && h.file.Append(line)) {
    h.failing = false;
  } else {
    NoteFailure(h);
  }
  h.lock.Leave();
}

}  // namespace tovrin
