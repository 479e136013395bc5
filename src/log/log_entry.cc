/*
 * Builds an entry in one stack buffer and hands the sink a run when the next piece would overflow
 * it. ComposeLogEntry puts the separator and the stamp first and copies the pieces behind them;
 * number pieces pass through FormatNumber and a scratch buffer that the next number overwrites.
 */
#include "log/log_entry.h"

#include <cstring>

namespace tovrin {
namespace {

// Fills from the right: 7 at width 2 gives "07", and digits beyond the width are lost.
void PutDigits(char16_t* out, unsigned value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  }
}

// " %d" of a number, into `out` (room for 21 units); returns the length.
size_t FormatNumber(int64_t number, char16_t* out) {
  char16_t digits[20];
  size_t n = 0;
  // Subtracting in unsigned arithmetic also gives the right magnitude for the lowest int64_t,
  // which has no positive counterpart.
  uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  do {
    digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t length = 0;
  out[length++] = u' ';
  if (number < 0) out[length++] = u'-';
  while (n > 0) out[length++] = digits[--n];
  return length;
}

}  // namespace

void ComposeLogEntry(const SystemTime& local, TextView separator, LogPieces pieces, LogSink& sink) {
  char16_t line[kLogLineUnits + 1];
  size_t fill = 0;
  // Nothing checks the room here: the separator and the 22 units of the stamp must fit the line
  // together.
  for (char16_t c : separator) line[fill++] = c;
  char16_t* stamp = line + fill;
  PutDigits(stamp, local.day, 2);
  stamp[2] = u'-';
  PutDigits(stamp + 3, local.month, 2);
  stamp[5] = u'-';
  PutDigits(stamp + 6, local.year, 4);
  stamp[10] = u' ';
  PutDigits(stamp + 11, local.hour, 2);
  stamp[13] = u':';
  PutDigits(stamp + 14, local.minute, 2);
  stamp[16] = u':';
  PutDigits(stamp + 17, local.second, 2);
  stamp[19] = u' ';
  stamp[20] = u'-';
  stamp[21] = u' ';
  fill += 22;

  char16_t scratch[24];
  for (const LogPiece& piece : pieces) {
    const char16_t* units;
    size_t n;
    if (piece.is_number()) {
      n = FormatNumber(piece.number(), scratch);
      units = scratch;
    } else {
      units = piece.text().data();
      n = piece.text().size();
    }
    if (fill + n <= kLogLineUnits) {
      std::memcpy(line + fill, units, n * sizeof(char16_t));
      fill += n;
      continue;
    }
    if (fill > 0) {
      sink.Write(line, fill);
      fill = 0;
    }
    // Long pieces go out straight from where they lie.
    while (n > kLogLineUnits) {
      sink.Write(units, kLogLineUnits);
      units += kLogLineUnits;
      n -= kLogLineUnits;
    }
    // At most 255 units are left, so they fit the emptied line: of 600, two runs of 255 went out
    // and 90 stay.
    std::memcpy(line, units, n * sizeof(char16_t));
    fill = n;
  }
  if (fill > 0) sink.Write(line, fill);
  sink.EndEntry();
}

}  // namespace tovrin
