/*
 * Converts between UTF-8 and UTF-16 so that any byte string survives the round trip. The decoder
 * accepts only well-formed sequences and carries each other byte as a lone surrogate; the encoder
 * joins surrogate pairs, turns the carried bytes back and replaces other lone surrogates. Small
 * helpers for ASCII, lengths and decimal numbers complete it.
 */
#include "base/text.h"

namespace tovrin {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Lone surrogates U+DC80..U+DCFF carry the bytes 0x80..0xFF that are not UTF-8.
constexpr char16_t kByteEscape = 0xDC00;

bool IsByteEscape(char32_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

void AppendUnit(char32_t cp, Text* out) {
  if (cp >= 0x10000) {
    // U+1F600 leaves 0xF600 here: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00.
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(cp));
  }
}

}  // namespace

Text Utf8ToUtf16(std::string_view utf8) {
  Text out;
  // UTF-16 never needs more units than UTF-8 has bytes, so this one reservation is enough.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    size_t extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length. It exposes overlong forms: E0 80 80 decodes
    // to 0, below 0x800, and is refused.
    char32_t min = 0;
    // C0 and C1 could only begin overlong forms, and F5 upwards would exceed U+10FFFF, so they are
    // escaped along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; cp = lead & 0x1F; min = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { extra = 2; cp = lead & 0x0F; min = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { extra = 3; cp = lead & 0x07; min = 0x10000; }
    else { out.push_back(static_cast<char16_t>(kByteEscape + lead)); ++i; continue; }
    size_t n = 1;
    for (; n <= extra; ++n) {
      if (i + n >= utf8.size()) break;
      const unsigned char c = static_cast<unsigned char>(utf8[i + n]);
      if ((c & 0xC0) != 0x80) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    // n <= extra means that the loop stopped early: for E2 82 followed by z it stops at n = 2 with
    // extra = 2.
    if (n <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      // The lead byte alone is carried; the bytes after it are read again,
      // each on its own.
      out.push_back(static_cast<char16_t>(kByteEscape + lead));
      ++i;
      continue;
    }
    AppendUnit(cp, &out);
    i += extra + 1;
  }
  return out;
}

size_t EncodeUtf8(const char16_t* units, size_t count, char* out) {
  size_t o = 0;
  for (size_t i = 0; i < count; ++i) {
    char32_t cp = units[i];
    // Pairs are tested before byte escapes, because the low half of a real pair may itself lie in
    // U+DC80..U+DCFF.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (IsByteEscape(cp)) {
      out[o++] = static_cast<char>(cp - kByteEscape);
      continue;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out[o++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
      out[o++] = static_cast<char>(0xC0 | (cp >> 6));
      out[o++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out[o++] = static_cast<char>(0xE0 | (cp >> 12));
      out[o++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[o++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out[o++] = static_cast<char>(0xF0 | (cp >> 18));
      out[o++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out[o++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[o++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return o;
}

std::string Utf16ToUtf8(TextView text) {
  // Three bytes a unit always suffice: a single unit takes at most three, and a pair takes four
  // for its two units.
  std::string out(text.size() * 3, '\0');
  out.resize(EncodeUtf8(text.data(), text.size(), out.data()));
  return out;
}

// Copies each byte into one unit without decoding, which is right only for ASCII.
Text Widen(std::string_view ascii) { return Text(ascii.begin(), ascii.end()); }

void LowerAscii(Text* text) {
  for (char16_t& c : *text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  }
}

size_t TextLength(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

Text DecimalText(int64_t value) { return Widen(std::to_string(value)); }

}  // namespace tovrin
