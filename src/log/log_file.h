// The platform's form of the log file: its header, how units are encoded,
// and how a write that failed is mended.
#pragma once

#include "base/line_file.h"
#include "log/log_entry.h"

namespace tovrin {

/// What the log keeps between entries about the file it writes to, from
/// the opening to the close.
struct LogFileState {
  const Text* path = nullptr;  // as opened, for the report of dropped entries
  /// Dropped entries have been reported since the opening.
  bool drop_reported = false;
};

/// Writes the bytes that begin a log file this system creates.
void WriteLogFileHeader(File& file);

/// Encodes runs of units into `file`, one platform write per run where the
/// platform allows. A write that fails loses the rest of its entry, and the
/// first loss after an opening is reported (ReportLogEntriesDropped). Where
/// entries end in a line end, an entry starts a line first when the file
/// ends inside one (an entry cut short, or an existing file's last line).
class LogFileSink : public LogSink {
 public:
  LogFileSink(LineFile& file, LogFileState& state) : file_(file), state_(state) {}
  void Write(const char16_t* units, size_t count) override;
  void EndEntry() override;

 private:
  void Flush();
  void Dropped(const std::string& why);

  LineFile& file_;
  LogFileState& state_;
  char16_t held_back_ = 0;  // a unit that may pair with the next run's first
  bool wrote_some_ = false;  // of this entry
  bool failed_ = false;      // this entry lost its rest
};

}  // namespace tovrin
