// The platform's form of the log file: its header and how units are encoded.
#pragma once

#include "base/file.h"
#include "log/log_entry.h"

namespace tovrin {

/// Writes the bytes that begin a log file this system creates.
void WriteLogFileHeader(File& file);

/// Prepares a file that existed at `path`, opened as `file`, for the
/// entries appended to it: where entries end in a line end, a last line
/// that lacks one gets it first, so that the next entry starts a line.
void EndLastLine(File& file, const Text& path);

/// Encodes runs of units into `file`, one platform write per run.
class LogFileSink : public LogSink {
 public:
  explicit LogFileSink(File& file) : file_(file) {}
  void Write(const char16_t* units, size_t count) override;
  void EndEntry() override;

 private:
  File& file_;
  char16_t pending_high_surrogate_ = 0;
};

}  // namespace tovrin
