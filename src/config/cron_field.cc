#include "config/cron_field.h"

#include "config/parse_integer.h"

namespace tovrin {
namespace {

bool IsBlank(char16_t c) { return c == 32 || c == 9 || c == 160; }

// Reads a number at `p`; false when no digit was read or it does not fit.
bool ReadNumber(const char16_t*& p, uint32_t* number) {
  const char16_t* end;
  bool fits;
  *number = static_cast<uint32_t>(ParseInteger(p, &end, &fits));
  if (end == p || !fits) return false;
  p = end;
  return true;
}

}  // namespace

const char16_t* ParseCronField(const char16_t* field, uint32_t lower, uint32_t upper, uint64_t* set) {
  const char16_t* p = field;
  while (IsBlank(*p)) ++p;
  *set = 0;
  for (;;) {
    uint32_t first;
    uint32_t last;
    uint32_t step = 1;
    if (*p == u'*') {
      first = lower;
      last = upper;
      ++p;
    } else {
      // Unsigned, so that a negative number lies above every bound.
      if (!ReadNumber(p, &first) || first > upper || first < lower) return nullptr;
      last = first;
      if (*p == u'-') {
        ++p;
        if (!ReadNumber(p, &last) || last > upper || last < first) return nullptr;
      }
    }
    if (*p == u'/') {
      ++p;
      // A step of 0 would never leave its first value.
      if (!ReadNumber(p, &step) || step == 0) return nullptr;
    }
    // The walk adds with wrap-around, so a "negative" step walks down; it
    // ends at the first value above the upper bound. Values below the lower
    // bound that such a walk passes are not allowed values and stay clear.
    uint32_t value = first;
    do {
      if (value >= lower) *set |= uint64_t{1} << value;
      value += step;
    } while (value <= last);
    if (*p == u',') {
      ++p;
      continue;
    }
    if (IsBlank(*p) || *p == 0) return p;
    return nullptr;
  }
}

}  // namespace tovrin
