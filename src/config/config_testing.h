// Helpers for the tests of the configuration reader: read a configuration
// text through the real file path and keep what the reader logged.
#pragma once

#include <string>
#include <vector>

#include "base/testing.h"
#include "base/text.h"
#include "log/log.h"

namespace tovrin::testing {

/// Keeps each log entry as one text, without its separator and time stamp.
class EntryRecorder : public LogSink {
 public:
  void Write(const char16_t* units, size_t count) override { entry_.append(units, count); }
  void EndEntry() override;
  std::vector<Text> entries;

 private:
  Text entry_;
};

/// Returns `text` as UTF-16LE bytes with a byte-order mark, which both
/// builds read as UTF-16.
std::string Utf16LeFileBytes(TextView text);

/// Writes `bytes` as the configuration file in a fresh folder, reads it
/// with ReadConfiguration into TheConfiguration and returns the entries
/// logged between the reader's first and last line. A failed read, or a
/// missing first or last line, fails the test.
std::vector<Text> ReadConfigurationBytes(const std::string& bytes);

/// The same for a text written as UTF-16LE.
std::vector<Text> ReadConfigurationText(TextView text);

}  // namespace tovrin::testing
