// The platform's form of the log file: its header, how units are encoded,
// and how a write that failed is mended.
#pragma once

#include "base/file.h"
#include "log/log_entry.h"

namespace tovrin {

/// What the log keeps between entries about the file it writes to, from
/// the opening to the close.
struct LogFileState {
  const Text* path = nullptr;  // as opened, for the report of dropped entries
  /// The file ends inside a line (an entry cut short by a failed or short
  /// write, or an existing file's last line): the next entry starts a line
  /// first where entries end in a line end.
  bool ends_mid_line = false;
  /// Dropped entries have been reported since the opening.
  bool drop_reported = false;
};

/// Writes the bytes that begin a log file this system creates.
void WriteLogFileHeader(File& file);

/// Looks at a file that existed, opened as `file`, before entries are
/// appended to it: where entries end in a line end, a last line that lacks
/// one is noted in `state`, so that the next entry starts a line.
void EndLastLine(File& file, LogFileState& state);

/// Encodes runs of units into `file`, one platform write per run where the
/// platform allows. A write that fails loses the rest of its entry, and the
/// first loss after an opening is reported (ReportLogEntriesDropped).
class LogFileSink : public LogSink {
 public:
  LogFileSink(File& file, LogFileState& state) : file_(file), state_(state) {}
  void Write(const char16_t* units, size_t count) override;
  void EndEntry() override;

 private:
  void Flush();
  void Dropped(const std::string& why);

  File& file_;
  LogFileState& state_;
  char16_t held_back_ = 0;  // a unit that may pair with the next run's first
  bool wrote_some_ = false;  // of this entry
  bool failed_ = false;      // this entry lost its rest
};

}  // namespace tovrin
