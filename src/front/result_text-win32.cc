/*
 * Writes the result in decimal and, above 0x80000000, appends the same value as eight hex digits
 * in brackets.
 */
#include <cstdio>

#include "front/result_text.h"

namespace tovrin {

std::string ResultText(uint32_t result) {
  std::string text = std::to_string(result);
  if (result > 0x80000000u) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(result));
    text += " (" + std::string(hex) + ")";
  }
  return text;
}

}  // namespace tovrin
