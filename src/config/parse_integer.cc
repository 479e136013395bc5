/*
 * Reads one integer in a single forward pass over blanks, sign, base prefix and digits, keeping
 * the low 32 bits and a mark for overflow.
 */
#include "config/parse_integer.h"

namespace tovrin {

int32_t ParseInteger(const char16_t* text, const char16_t** end, bool* fits) {
  const char16_t* p = text;
  while (*p == 32 || *p == 9 || *p == 160) ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') {
    negative = *p == u'-';
    ++p;
  }
  uint32_t base = 10;
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
    base = 16;
    p += 2;
  }
  uint32_t value = 0;
  bool any = false;
  bool beyond = false;  // the digits so far exceed 32 bits
  for (;; ++p) {
    uint32_t digit;
    if (*p >= u'0' && *p <= u'9') {
      digit = *p - u'0';
    } else if (base == 16 && *p >= u'a' && *p <= u'f') {
      digit = *p - u'a' + 10;
    } else if (base == 16 && *p >= u'A' && *p <= u'F') {
      digit = *p - u'A' + 10;
    } else {
      break;
    }
    // Computed in 64 bits so that overflow shows. The mark must stay set, because value is cut
    // back: 4294967396 leaves 100, which looks harmless.
    const uint64_t next = uint64_t{value} * base + digit;
    beyond = beyond || next > 0xFFFFFFFFu;
    value = static_cast<uint32_t>(next);
    any = true;
  }
  // A bare 0x has no digits, so its end is the start too.
  if (end != nullptr) *end = any ? p : text;
  if (fits != nullptr) *fits = !beyond && !(negative && value > 0x80000000u);
  if (!any) return 0;
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace tovrin
