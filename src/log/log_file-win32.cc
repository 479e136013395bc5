#include "log/log.h"
#include "log/log_file.h"

namespace tovrin {

TextView LogEntrySeparator() { return u"\r\n"; }

void WriteLogFileHeader(File& file) {
  static constexpr unsigned char kByteOrderMark[2] = {0xFF, 0xFE};
  file.Write(kByteOrderMark, sizeof kByteOrderMark);
}

// UTF-16LE is the units as they are in memory.
void LogFileSink::Write(const char16_t* units, size_t count) {
  file_.Write(units, count * sizeof(char16_t));
}

void LogFileSink::EndEntry() {}

}  // namespace tovrin
