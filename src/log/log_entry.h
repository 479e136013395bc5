// How one log entry is put together from its pieces and cut into writes.
// Plain computation: the caller supplies the time and where the units go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "base/text.h"
#include "base/time.h"

namespace tovrin {

/// One piece of a log entry: a text, or a number written as " %d".
class LogPiece {
 public:
  LogPiece(TextView text) : text_(text) {}
  LogPiece(const char16_t* text) : text_(text) {}
  LogPiece(const Text& text) : text_(text) {}
  template <typename Int, typename = std::enable_if_t<std::is_integral_v<Int>>>
  LogPiece(Int number) : is_number_(true), number_(static_cast<int64_t>(number)) {}

  bool is_number() const { return is_number_; }
  TextView text() const { return text_; }
  int64_t number() const { return number_; }

 private:
  TextView text_;
  bool is_number_ = false;
  int64_t number_ = 0;
};

using LogPieces = std::initializer_list<LogPiece>;

/// Receives the units of entries, one run per write.
class LogSink {
 public:
  virtual ~LogSink() = default;
  /// One write of `count` units (at most kLogLineUnits).
  virtual void Write(const char16_t* units, size_t count) = 0;
  /// The entry is complete.
  virtual void EndEntry() {}
};

/// Most units that one write carries; a longer entry takes several writes.
inline constexpr size_t kLogLineUnits = 255;

/// Writes one entry: `separator`, the date and time of `local` as
/// "DD-MM-YYYY HH:MM:SS - ", then the pieces in order. Runs of at most 255
/// units, split at piece boundaries where pieces fit and in runs of 255
/// inside a longer piece. Allocates nothing.
void ComposeLogEntry(const SystemTime& local, TextView separator, LogPieces pieces, LogSink& sink);

}  // namespace tovrin
