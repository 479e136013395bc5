#include "log/log.h"
#include "log/log_file.h"

namespace tovrin {

TextView LogEntrySeparator() { return u"\r\n"; }

void WriteLogFileHeader(File& file) {
  static constexpr unsigned char kByteOrderMark[2] = {0xFF, 0xFE};
  file.Write(kByteOrderMark, sizeof kByteOrderMark);
}

// Each entry brings its own CR LF in front: whatever the file ends in, the
// next entry starts a line.
void EndLastLine(File&, const Text&) {}

// UTF-16LE is the units as they are in memory.
void LogFileSink::Write(const char16_t* units, size_t count) {
  file_.Write(units, count * sizeof(char16_t));
}

void LogFileSink::EndEntry() {}

}  // namespace tovrin
