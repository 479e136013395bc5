#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log/log.h"
#include "log/log_file.h"

namespace tovrin {
namespace {

// The UTF-8 bytes of the entry being written. LogFileSink is used only
// while the log's lock is held, for one entry at a time, so one buffer
// serves every thread and writing allocates nothing. An entry longer than
// the buffer (a very long path or text) goes out in more than one write.
char entry_bytes[16 * 1024];
size_t entry_fill = 0;

void FlushEntryBytes(File& file) {
  if (entry_fill > 0) file.Write(entry_bytes, entry_fill);
  entry_fill = 0;
}

}  // namespace

// Each entry is one line ending in LF, so that a reader that follows the
// file line by line gets the newest entry as soon as it is written.
TextView LogEntrySeparator() { return u""; }

// UTF-8 needs no byte-order mark.
void WriteLogFileHeader(File&) {}

void EndLastLine(File& file, const Text& path) {
  // The log is open for appending only; a second, reading descriptor looks
  // at the last byte. Pipes and terminals have none to look at.
  const int fd = open(Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  char last = '\n';
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') {
    file.Write("\n", 1);
  }
  close(fd);
}

void LogFileSink::Write(const char16_t* units, size_t count) {
  // Room for one held-back unit and three bytes per unit.
  constexpr size_t kMostBytes = (kLogLineUnits + 1) * 3;
  static_assert(sizeof entry_bytes > kMostBytes + 1);
  if (entry_fill + kMostBytes + 1 > sizeof entry_bytes) FlushEntryBytes(file_);
  char* bytes = entry_bytes + entry_fill;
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
  // A pair cut between two runs is encoded whole with the next run.
  if (count > 0 && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF) {
    pending_high_surrogate_ = units[count - 1];
    --count;
  }
  length += EncodeUtf8(units, count, bytes + length);
  entry_fill += length;
}

void LogFileSink::EndEntry() {
  if (entry_fill + 4 > sizeof entry_bytes) FlushEntryBytes(file_);
  if (pending_high_surrogate_ != 0) {
    entry_fill += EncodeUtf8(&pending_high_surrogate_, 1, entry_bytes + entry_fill);
    pending_high_surrogate_ = 0;
  }
  entry_bytes[entry_fill++] = '\n';
  FlushEntryBytes(file_);
}

}  // namespace tovrin
