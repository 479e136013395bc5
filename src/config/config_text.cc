/*
 * Decodes the bytes of a configuration file into UTF-16 text, choosing the decoder by mark first
 * and by NUL bytes second. TextFromUtf8 strips its own mark, while TextFromUtf16Le leaves U+FEFF
 * in the text, where HoldsMoreThanBlanks counts it as a blank.
 */
#include "config/config_text.h"

namespace tovrin {

Text ConfigurationText(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE") return TextFromUtf16Le(bytes);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return TextFromUtf8(bytes);
  if (bytes.substr(0, kEncodingSniffBytes).find('\0') != std::string_view::npos) return TextFromUtf16Le(bytes);
  return TextFromUtf8(bytes);
}

Text TextFromUtf16Le(std::string_view bytes) {
  Text text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // Without the casts to unsigned char, a byte such as E9 could be sign-extended over the other
    // half of the unit.
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return text;
}

Text TextFromUtf8(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return Utf8ToUtf16(bytes);
}

bool HoldsMoreThanBlanks(TextView text) {
  for (const char16_t c : text) {
    if (c != 32 && c != 9 && c != 13 && c != 10 && c != 160 && c != 0xFEFF) return true;
  }
  return false;
}

}  // namespace tovrin
