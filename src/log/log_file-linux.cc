#include <string>

#include "log/log.h"
#include "log/log_file.h"

namespace tovrin {
namespace {

// The UTF-8 bytes of the entry being written, from entry_bytes[1]; the byte
// before them takes the LF that ends a line cut short before. LogFileSink
// is used only while the log's lock is held, for one entry at a time, so
// one buffer serves every thread and writing allocates nothing. An entry
// longer than the buffer (a very long path or text) goes out in more than
// one write.
char entry_bytes[16 * 1024];
size_t entry_fill = 1;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Encodes `units` as UTF-8 into `out`, each CR LF as a bare LF: a line
// break inside an entry (a "\n" of the configuration is CR LF) breaks the
// line as the file's own line ends do. Returns the length.
size_t EncodeLogUnits(const char16_t* units, size_t count, char* out) {
  size_t length = 0;
  size_t start = 0;
  for (size_t i = 0; i + 1 < count; ++i) {
    if (units[i] == u'\r' && units[i + 1] == u'\n') {
      length += EncodeUtf8(units + start, i - start, out + length);
      start = i + 1;
    }
  }
  return length + EncodeUtf8(units + start, count - start, out + length);
}

}  // namespace

// Each entry is one line ending in LF, so that a reader that follows the
// file line by line gets the newest entry as soon as it is written.
TextView LogEntrySeparator() { return u""; }

// UTF-8 needs no byte-order mark.
void WriteLogFileHeader(File&) {}

void LogFileSink::Write(const char16_t* units, size_t count) {
  // Room for one held-back unit and three bytes per unit.
  constexpr size_t kMostBytes = (kLogLineUnits + 1) * 3;
  static_assert(sizeof entry_bytes > kMostBytes + 2);
  if (entry_fill + kMostBytes + 1 > sizeof entry_bytes) Flush();
  char* bytes = entry_bytes + entry_fill;
  size_t length = 0;
  if (held_back_ != 0 && count > 0) {
    if (held_back_ == u'\r') {
      if (units[0] != u'\n') bytes[length++] = '\r';
    } else {
      const char16_t pair[2] = {held_back_, units[0]};
      const bool paired = units[0] >= 0xDC00 && units[0] <= 0xDFFF;
      length = EncodeUtf8(pair, paired ? 2 : 1, bytes);
      if (paired) {
        ++units;
        --count;
      }
    }
    held_back_ = 0;
  }
  // A pair, or a CR LF, cut between two runs is encoded whole with the next.
  if (count > 0 && (IsHighSurrogate(units[count - 1]) || units[count - 1] == u'\r')) {
    held_back_ = units[count - 1];
    --count;
  }
  length += EncodeLogUnits(units, count, bytes + length);
  entry_fill += length;
}

void LogFileSink::EndEntry() {
  if (entry_fill + 4 > sizeof entry_bytes) Flush();
  if (held_back_ != 0) {
    entry_fill += EncodeUtf8(&held_back_, 1, entry_bytes + entry_fill);
    held_back_ = 0;
  }
  entry_bytes[entry_fill++] = '\n';
  Flush();
  wrote_some_ = false;
  failed_ = false;
}

void LogFileSink::Flush() {
  // The first bytes of an entry start a new line when the file ends inside
  // one, so that an entry cut short before never has the next glued to it.
  size_t begin = 1;
  if (!wrote_some_ && file_.ends_mid_line()) entry_bytes[begin = 0] = '\n';
  const size_t size = entry_fill - begin;
  entry_fill = 1;
  // Once a write of the entry failed, its rest is lost with it.
  if (failed_ || size == 0) return;
  size_t written = 0;
  std::string why;
  const bool ok = file_.file().Write(entry_bytes + begin, size, &written, &why);
  if (written > 0) {
    wrote_some_ = true;
    file_.set_ends_mid_line(entry_bytes[begin + written - 1] != '\n');
  }
  if (!ok) Dropped(why);
}

}  // namespace tovrin
