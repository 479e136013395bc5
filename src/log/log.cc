#include "log/log.h"

#include "base/file.h"
#include "base/local_time.h"
#include "base/paths.h"
#include "base/sync.h"
#include "log/log_file.h"
#include "log/log_not_opened.h"

namespace tovrin {
namespace {

// Owner-safe: a worker terminated at stop while it wrote an entry must not
// keep the service from writing its last line and ending.
OwnerSafeLock& GuardLock() {
  static OwnerSafeLock lock;
  return lock;
}

File& LogFile() {
  static File file;
  return file;
}

LogSink* redirected_sink = nullptr;

class Guard {
 public:
  Guard() { GuardLock().Enter(); }
  ~Guard() { GuardLock().Leave(); }
};

}  // namespace

void OpenLog() {
  Guard guard;
  if (LogFile().IsOpen() || redirected_sink != nullptr || !LogPath) return;
  std::string why;
  const File::AppendOpen opened = LogFile().OpenForAppend(*LogPath, &why);
  if (opened == File::AppendOpen::kCreated) {
    WriteLogFileHeader(LogFile());
  } else if (opened == File::AppendOpen::kExisted) {
    EndLastLine(LogFile(), *LogPath);
  } else {
    ReportLogNotOpened(*LogPath, why);
  }
}

bool IsLogOpen() {
  Guard guard;
  return LogFile().IsOpen() || redirected_sink != nullptr;
}

bool CloseLog() {
  Guard guard;
  if (redirected_sink != nullptr) {
    redirected_sink = nullptr;
    return true;
  }
  return LogFile().Close();
}

void OpenLogToSink(LogSink* sink) {
  Guard guard;
  redirected_sink = sink;
}

void LogWriter(LogPieces pieces) {
  Guard guard;
  if (redirected_sink != nullptr) {
    ComposeLogEntry(CurrentLocalTime(), LogEntrySeparator(), pieces, *redirected_sink);
    return;
  }
  if (!LogFile().IsOpen()) return;
  LogFileSink sink(LogFile());
  ComposeLogEntry(CurrentLocalTime(), LogEntrySeparator(), pieces, sink);
}

}  // namespace tovrin
