// Fuzz target: the % codes of a writetolog text. The text is expanded by
// ExpandText and by a plain reference expander that reads the codes
// literally; both must give the same text. The date and time come from the
// portable picture formatter at a fixed instant, so pictures are fuzzed too.
//
// Input: the first six bytes are the errorlevel's and result's low bytes,
// whether there is a volume, its two bytes and the weekday of the fixed
// date; the rest is the text as UTF-16LE.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "base/time.h"
#include "log/expand_text.h"
#include "log/picture_format.h"

namespace tovrin {
namespace {

class FixedSources : public ExpansionSources {
 public:
  FixedSources(const SystemTime& now, bool has_volume, uint32_t volume)
      : now_(now), has_volume_(has_volume), volume_(volume) {}
  size_t FormatDateTime(PictureKind kind, const char16_t* picture, char16_t* out) override {
    return FormatPicture(kind, TextView(picture), now_, out, kExpansionValueUnits);
  }
  bool ReadVolume(uint32_t& value) override {
    if (has_volume_) value = volume_;
    return has_volume_;
  }

 private:
  SystemTime now_;
  bool has_volume_;
  uint32_t volume_;
};

std::u16string Decimal(int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string Formatted(FixedSources& sources, PictureKind kind, const std::u16string& picture) {
  char16_t out[kExpansionValueUnits];
  const size_t length = sources.FormatDateTime(kind, picture.c_str(), out);
  return std::u16string(out, length);
}

// The codes read one by one, as a task author would read them.
std::u16string Reference(const ExpansionStatus& status, const std::u16string& text,
                         FixedSources& sources) {
  std::u16string out;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char16_t c = text[i];
    if (c != u'%' || i + 1 == n) {
      out += c;
      ++i;
      continue;
    }
    const char16_t code = text[i + 1];
    uint32_t volume = 0;
    switch (code) {
      case u'%': out += u'%'; i += 2; break;
      case u'e': out += Decimal(static_cast<int32_t>(status.errorlevel)); i += 2; break;
      case u'r': out += Decimal(static_cast<int32_t>(status.result)); i += 2; break;
      case u'V':
        if (sources.ReadVolume(volume)) out += Decimal(static_cast<int32_t>(volume));
        i += 2;
        break;
      case u'v':
        if (sources.ReadVolume(volume)) out += Decimal((int64_t{volume} * 100 + 32767) / 65535);
        i += 2;
        break;
      case u'D':
      case u'T': {
        const PictureKind kind = code == u'D' ? PictureKind::kDate : PictureKind::kTime;
        size_t next = i + 2;
        std::u16string picture;
        if (next < n && text[next] == u'{') {
          size_t k = next + 1;
          while (k < n && picture.size() < kPictureUnits && text[k] != u'}') picture += text[k++];
          // After the '}', or after the character that stands in its place
          // once the picture is full; the end of the text ends it all.
          next = k < n ? k + 1 : n;
        }
        out += Formatted(sources, kind, picture);
        i = next;
        break;
      }
      default:
        out += u'%';
        out += code;
        i += 2;
        break;
    }
  }
  return out;
}

}  // namespace
}  // namespace tovrin

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovrin;
  if (size < 6) return 0;
  ExpansionStatus status;
  // Values with the top bit set too, since %e and %r are signed.
  status.errorlevel = data[0] & 1;
  status.result = data[1] >= 0x80 ? 0xFFFFFF00u | data[1] : data[1];
  const bool has_volume = (data[2] & 1) != 0;
  const uint32_t volume = static_cast<uint32_t>(data[3]) << 8 | data[4];
  SystemTime now;
  now.year = static_cast<uint16_t>(1995 + data[5] % 40);
  now.month = static_cast<uint16_t>(1 + data[5] % 12);
  now.day = static_cast<uint16_t>(1 + data[5] % 28);
  now.hour = static_cast<uint16_t>(data[5] % 24);
  now.minute = static_cast<uint16_t>(data[5] % 60);
  now.second = static_cast<uint16_t>(data[5] % 59);
  FixedSources sources(now, has_volume, volume);

  std::u16string text;
  for (size_t i = 6; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  if (text.find(u'\0') != std::u16string::npos) return 0;  // a step's text ends at its first zero

  const ExpandedText expanded = ExpandText(&status, TextView(text.data(), text.size()), sources);
  if (text.empty()) {
    if (expanded) abort();
    return 0;
  }
  if (!expanded) abort();
  const TextView view = expanded.view();
  if (view.data()[view.size()] != 0) abort();
  const std::u16string got(view.data(), view.size());
  const std::u16string want = Reference(status, text, sources);
  if (got != want) {
    fprintf(stderr, "expand_fuzz: %zu units expanded to %zu, the reference to %zu\n", text.size(),
            got.size(), want.size());
    abort();
  }
  return 0;
}
