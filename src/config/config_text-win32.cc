/*
 * Turns UTF-8 into UTF-16LE behind an FF FE mark, low byte first, so U+20AC becomes AC 20.
 */
#include "config/config_text.h"

namespace tovrin {

std::string ConfigurationBytes(std::string_view utf8) {
  const Text text = TextFromUtf8(utf8);
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

}  // namespace tovrin
