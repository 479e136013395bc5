#include "log/log.h"
#include "log/log_file.h"

namespace tovrin {

TextView LogEntrySeparator() { return u"\n"; }

// UTF-8 needs no byte-order mark.
void WriteLogFileHeader(File&) {}

void LogFileSink::Write(const char16_t* units, size_t count) {
  // Room for one held-back unit and three bytes per unit.
  char bytes[(kLogLineUnits + 1) * 3];
  size_t length = 0;
  if (pending_high_surrogate_ != 0 && count > 0) {
    const char16_t pair[2] = {pending_high_surrogate_, units[0]};
    const bool paired = units[0] >= 0xDC00 && units[0] <= 0xDFFF;
    length = EncodeUtf8(pair, paired ? 2 : 1, bytes);
    if (paired) {
      ++units;
      --count;
    }
    pending_high_surrogate_ = 0;
  }
  // A pair cut between two writes is encoded whole with the next write.
  if (count > 0 && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF) {
    pending_high_surrogate_ = units[count - 1];
    --count;
  }
  length += EncodeUtf8(units, count, bytes + length);
  if (length > 0) file_.Write(bytes, length);
}

void LogFileSink::EndEntry() {
  if (pending_high_surrogate_ == 0) return;
  char bytes[3];
  const size_t length = EncodeUtf8(&pending_high_surrogate_, 1, bytes);
  pending_high_surrogate_ = 0;
  file_.Write(bytes, length);
}

}  // namespace tovrin
