#include "log/expand_text.h"

#include <cstring>

#include "log/date_time_format.h"

namespace tovrin {
namespace {

// Writes `value` in signed decimal ("%d") into `out`; returns its length.
size_t PutDecimal(int32_t value, char16_t* out) {
  char16_t digits[10];
  size_t n = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t length = 0;
  if (value < 0) out[length++] = u'-';
  while (n > 0) out[length++] = digits[--n];
  out[length] = 0;
  return length;
}

size_t PercentValue(ExpansionSources&, char16_t* out) {
  out[0] = u'%';
  out[1] = 0;
  return 1;
}

size_t RawVolumeValue(ExpansionSources& sources, char16_t* out) {
  uint32_t volume = 0;
  if (!sources.ReadVolume(volume)) return 0;
  return PutDecimal(static_cast<int32_t>(volume), out);
}

size_t PercentVolumeValue(ExpansionSources& sources, char16_t* out) {
  uint32_t volume = 0;
  if (!sources.ReadVolume(volume)) return 0;
  // value × 100 ÷ 65535 to the nearest whole number, halves going up.
  const uint64_t percent = (uint64_t{volume} * 100 + 32767) / 65535;
  return PutDecimal(static_cast<int32_t>(percent), out);
}

// A code with no handler is one the expander produces itself: it needs the
// text after the code or the task's status.
using CodeHandler = size_t (*)(ExpansionSources& sources, char16_t* out);

struct Code {
  char16_t code;
  CodeHandler handler;
};

// Sorted by the code's value, for the binary search. Codes are case-sensitive.
constexpr Code kCodes[] = {
    {u'%', PercentValue}, {u'D', nullptr}, {u'T', nullptr},         {u'V', RawVolumeValue},
    {u'e', nullptr},      {u'r', nullptr}, {u'v', PercentVolumeValue},
};
constexpr size_t kCodeCount = sizeof(kCodes) / sizeof(kCodes[0]);

const Code* FindCode(char16_t code) {
  size_t low = 0;
  size_t high = kCodeCount;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (kCodes[middle].code == code) return &kCodes[middle];
    if (kCodes[middle].code < code) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return nullptr;
}

// Returns the index of the first '%' at or after `from`, or `size`. Four
// units are tested at a time: most texts are long literal runs.
size_t FindPercent(const char16_t* text, size_t from, size_t size) {
  constexpr uint64_t kOnes = 0x0001000100010001;
  constexpr uint64_t kHighBits = 0x8000800080008000;
  constexpr uint64_t kPercents = kOnes * u'%';
  while (size - from >= 4) {
    uint64_t units;
    std::memcpy(&units, text + from, sizeof(units));
    const uint64_t cleared = units ^ kPercents;  // a '%' becomes a zero unit
    if (((cleared - kOnes) & ~cleared & kHighBits) != 0) break;
    from += 4;
  }
  while (from < size && text[from] != u'%') ++from;
  return from;
}

}  // namespace

size_t LocalExpansionSources::FormatDateTime(PictureKind kind, const char16_t* picture, char16_t* out) {
  return FormatCurrentDateTime(kind, picture, out, kExpansionValueUnits);
}

bool ExpandedText::Append(TextView run, const char16_t* value, size_t value_length) {
  const size_t length = length_ + run.size() + value_length;
  void* grown = std::realloc(units_.get(), (length + 1) * sizeof(char16_t));
  if (grown == nullptr) return false;
  units_.release();
  units_.reset(static_cast<char16_t*>(grown));
  char16_t* end = units_.get() + length_;
  // Literal runs are copied whole.
  if (!run.empty()) std::memcpy(end, run.data(), run.size() * sizeof(char16_t));
  end += run.size();
  if (value_length > 0) std::memcpy(end, value, value_length * sizeof(char16_t));
  units_.get()[length] = 0;
  length_ = length;
  return true;
}

ExpandedText ExpandText(const ExpansionStatus* status, TextView text, ExpansionSources& sources) {
  ExpandedText result;
  char16_t value[kExpansionValueUnits];
  const size_t size = text.size();
  size_t run_start = 0;
  size_t i = 0;
  while ((i = FindPercent(text.data(), i, size)) < size) {
    // A '%' at the very end stays as it is.
    if (i + 1 == size) break;
    const Code* code = FindCode(text[i + 1]);
    if (code == nullptr) {
      // No code: the '%' and the character after it stay in the run.
      i += 2;
      continue;
    }
    size_t next = i + 2;
    size_t value_length = 0;
    if (code->handler != nullptr) {
      value_length = code->handler(sources, value);
    } else if (code->code == u'e' || code->code == u'r') {
      const uint32_t field = status == nullptr ? 0 : code->code == u'e' ? status->errorlevel : status->result;
      value_length = PutDecimal(static_cast<int32_t>(field), value);
    } else {
      char16_t picture[kPictureUnits + 1];
      size_t picture_length = 0;
      if (next < size && text[next] == u'{') {
        const size_t start = next + 1;
        const size_t available = size - start < kPictureUnits ? size - start : kPictureUnits;
        while (picture_length < available && text[start + picture_length] != u'}') {
          picture[picture_length] = text[start + picture_length];
          ++picture_length;
        }
        // Resume after the '}'; after 47 characters without one, the
        // character that follows them is consumed in its place; a text that
        // ends first ends the expansion.
        next = picture_length < available ? start + picture_length + 1 : start + kPictureUnits + 1;
        if (next > size) next = size;
      }
      picture[picture_length] = 0;
      const PictureKind kind = code->code == u'D' ? PictureKind::kDate : PictureKind::kTime;
      value_length = sources.FormatDateTime(kind, picture, value);
    }
    // When memory runs out this run and value are left out; the rest goes on.
    result.Append(text.substr(run_start, i - run_start), value, value_length);
    run_start = next;
    i = next;
  }
  if (run_start < size) result.Append(text.substr(run_start), nullptr, 0);
  return result;
}

}  // namespace tovrin
