#include "log/log.h"
#include "log/log_file.h"

namespace tovrin {

TextView LogEntrySeparator() { return u"\r\n"; }

void WriteLogFileHeader(File& file) {
  static constexpr unsigned char kByteOrderMark[2] = {0xFF, 0xFE};
  file.Write(kByteOrderMark, sizeof kByteOrderMark);
}

// UTF-16LE is the units as they are in memory. After a failed write the
// rest of the entry is still attempted, and the next entry's CR LF starts a
// line of its own.
void LogFileSink::Write(const char16_t* units, size_t count) {
  std::string why;
  if (!file_.file().Write(units, count * sizeof(char16_t), nullptr, &why)) Dropped(why);
}

void LogFileSink::EndEntry() {}

void LogFileSink::Flush() {}

}  // namespace tovrin
