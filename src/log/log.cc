#include "log/log.h"

#include "base/line_file.h"
#include "base/local_time.h"
#include "base/paths.h"
#include "base/sync.h"
#include "log/log_file.h"
#include "log/log_report.h"

namespace tovrin {
namespace {

// Owner-safe: a worker terminated at stop while it wrote an entry must not
// keep the service from writing its last line and ending.
OwnerSafeLock& GuardLock() {
  static OwnerSafeLock lock;
  return lock;
}

LineFile& LogFile() {
  static LineFile file;
  return file;
}

// The open file's path and what a failed write left; reset at each opening.
Text& OpenedPath() {
  static Text path;
  return path;
}

LogFileState file_state;
LogSink* redirected_sink = nullptr;

class Guard {
 public:
  Guard() { GuardLock().Enter(); }
  ~Guard() { GuardLock().Leave(); }
};

// The steps below run with the lock held, so that a command that opens or
// closes the log and writes its entry is one step for every other thread.

bool IsOpenLocked() { return LogFile().IsOpen() || redirected_sink != nullptr; }

void OpenLocked() {
  if (IsOpenLocked() || !LogPath) return;
  std::string why;
  const LineFile::Opened opened = LogFile().Open(*LogPath, false, &why);
  if (opened == LineFile::Opened::kFailed) {
    ReportLogNotOpened(*LogPath, why);
    return;
  }
  OpenedPath() = *LogPath;
  file_state = LogFileState();
  file_state.path = &OpenedPath();
  if (opened == LineFile::Opened::kCreated) WriteLogFileHeader(LogFile().file());
}

void WriteLocked(LogPieces pieces) {
  if (redirected_sink != nullptr) {
    ComposeLogEntry(CurrentLocalTime(), LogEntrySeparator(), pieces, *redirected_sink);
    return;
  }
  if (!LogFile().IsOpen()) return;
  LogFileSink sink(LogFile(), file_state);
  ComposeLogEntry(CurrentLocalTime(), LogEntrySeparator(), pieces, sink);
}

bool CloseLocked() {
  if (redirected_sink != nullptr) {
    redirected_sink = nullptr;
    return true;
  }
  return LogFile().Close();
}

}  // namespace

void OpenLog() {
  Guard guard;
  OpenLocked();
}

bool IsLogOpen() {
  Guard guard;
  return IsOpenLocked();
}

bool CloseLog() {
  Guard guard;
  return CloseLocked();
}

bool OpenLogAndWrite(LogPieces pieces) {
  Guard guard;
  OpenLocked();
  if (!IsOpenLocked()) return false;
  WriteLocked(pieces);
  return true;
}

bool WriteAndCloseLog(LogPieces pieces) {
  Guard guard;
  WriteLocked(pieces);
  return CloseLocked();
}

void OpenLogToSink(LogSink* sink) {
  Guard guard;
  redirected_sink = sink;
}

void LogWriter(LogPieces pieces) {
  Guard guard;
  WriteLocked(pieces);
}

}  // namespace tovrin
