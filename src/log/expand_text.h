// The % codes of a task author's log line: the date and time in a picture
// of the author's choice, the running task's errorlevel and result, and the
// master volume.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/text.h"
#include "log/picture_format.h"

namespace tovrin {

/// Room of the buffer that one code's value is written into, terminator
/// included.
inline constexpr size_t kExpansionValueUnits = 1024;
/// Most characters of a %D{...} or %T{...} picture.
inline constexpr size_t kPictureUnits = 47;

/// What %e and %r show: the running task's status.
struct ExpansionStatus {
  uint32_t errorlevel = 0;
  uint32_t result = 0;
};

/// Where the expander takes what is not in the text from.
class ExpansionSources {
 public:
  virtual ~ExpansionSources() = default;
  /// Writes the date or time formatted by the zero-ended `picture` into `out`
  /// (room for kExpansionValueUnits units); returns its length, 0 when it
  /// cannot be formatted.
  virtual size_t FormatDateTime(PictureKind kind, const char16_t* picture, char16_t* out) = 0;
  /// Reads the master volume (0 to 65535); false when there is none.
  virtual bool ReadVolume(uint32_t& value) = 0;
};

/// Reads the master volume into `value`; false when there is no mixer.
using VolumeReader = bool (*)(uint32_t& value);

/// The running system's sources: the current local date and time, and the
/// volume through `read_volume`.
class LocalExpansionSources : public ExpansionSources {
 public:
  explicit LocalExpansionSources(VolumeReader read_volume) : read_volume_(read_volume) {}
  size_t FormatDateTime(PictureKind kind, const char16_t* picture, char16_t* out) override;
  bool ReadVolume(uint32_t& value) override { return read_volume_(value); }

 private:
  VolumeReader read_volume_;
};

/// A text made by ExpandText: zero-ended on the heap, allocated to exactly
/// its size, or nothing.
class ExpandedText {
 public:
  /// Whether there is a text (possibly empty).
  explicit operator bool() const { return units_ != nullptr; }
  TextView view() const { return TextView(units_.get(), units_ ? length_ : 0); }

  /// Appends `run` and then `value_length` units of `value`, enlarging the
  /// allocation once to the exact new size; false, with the text unchanged,
  /// when memory runs out.
  bool Append(TextView run, const char16_t* value, size_t value_length);

 private:
  struct Free {
    void operator()(char16_t* units) const { std::free(units); }
  };
  std::unique_ptr<char16_t, Free> units_;
  size_t length_ = 0;
};

/// Returns `text` with its % codes replaced by their values: %% a percent
/// sign, %D{picture} and %T{picture} the current date and time, %e and %r the
/// errorlevel and result of `status` (0 when null), %V the raw master volume
/// and %v it in percent (nothing when there is no volume). Anything else
/// stays as written. Nothing only for an empty text (or when memory ran out
/// before anything was stored).
ExpandedText ExpandText(const ExpansionStatus* status, TextView text, ExpansionSources& sources);

}  // namespace tovrin
