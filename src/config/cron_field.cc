#include "config/cron_field.h"

#include "config/parse_integer.h"

namespace tovrin {
namespace {

bool IsBlank(char16_t c) { return c == 32 || c == 9 || c == 160; }

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// What a field accepts besides its numbers.
struct FieldNames {
  const char16_t* const* names;  // three letters each, lower case; null for none
  uint32_t count;
  uint32_t first_value;   // the value of names[0]
  uint32_t number_upper;  // the largest number written (7 for Sunday), at least the field's upper bound
};

constexpr const char16_t* kMonthNames[] = {u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                           u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};
constexpr const char16_t* kDayNames[] = {u"sun", u"mon", u"tue", u"wed", u"thu", u"fri", u"sat"};

// Reads a name of `names` at `p` (after blanks, as a number may have them);
// true with `*value` and `p` past the name when one stands there.
bool ReadName(const char16_t*& p, const FieldNames& names, uint32_t* value) {
  const char16_t* q = p;
  while (IsBlank(*q)) ++q;
  for (uint32_t i = 0; i < names.count; ++i) {
    const char16_t* name = names.names[i];
    if (Lower(q[0]) == name[0] && Lower(q[1]) == name[1] && Lower(q[2]) == name[2]) {
      *value = names.first_value + i;
      p = q + 3;
      return true;
    }
  }
  return false;
}

// Reads a number or a name at `p`; false when neither stands there or the
// number does not fit.
bool ReadValue(const char16_t*& p, const FieldNames& names, uint32_t* value) {
  if (ReadName(p, names, value)) return true;
  const char16_t* end;
  bool fits;
  *value = static_cast<uint32_t>(ParseInteger(p, &end, &fits));
  if (end == p || !fits) return false;
  p = end;
  return true;
}

const char16_t* Parse(const char16_t* field, uint32_t lower, uint32_t upper, const FieldNames& names,
                      uint64_t* set) {
  const char16_t* p = field;
  while (IsBlank(*p)) ++p;
  *set = 0;
  const uint32_t top = names.number_upper;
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
      if (!ReadValue(p, names, &first) || first > top || first < lower) return nullptr;
      last = first;
      if (*p == u'-') {
        ++p;
        if (!ReadValue(p, names, &last) || last > top || last < first) return nullptr;
      }
    }
    if (*p == u'/') {
      ++p;
      // A step of 0 would never leave its first value.
      const FieldNames no_names{nullptr, 0, 0, 0};
      if (!ReadValue(p, no_names, &step) || step == 0) return nullptr;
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

struct Shortcut {
  const char16_t* word;  // after the '@', lower case
  const char16_t* fields;
};

constexpr Shortcut kShortcuts[] = {
    {u"yearly", u"0 0 1 1 *"}, {u"annually", u"0 0 1 1 *"}, {u"monthly", u"0 0 1 * *"},
    {u"weekly", u"0 0 * * 0"}, {u"daily", u"0 0 * * *"},    {u"midnight", u"0 0 * * *"},
    {u"hourly", u"0 * * * *"},
};

const char16_t* ParseFields(const char16_t* p, CronSpec* spec) {
  uint64_t sets[5];
  static constexpr CronFieldKind kKinds[5] = {CronFieldKind::kMinutes, CronFieldKind::kHours,
                                               CronFieldKind::kDays, CronFieldKind::kMonths,
                                               CronFieldKind::kWeekdays};
  for (int i = 0; i < 5; ++i) {
    p = ParseNamedCronField(p, kKinds[i], &sets[i]);
    if (p == nullptr) return nullptr;
  }
  spec->minutes = sets[0];
  spec->hours = static_cast<uint32_t>(sets[1]);
  spec->days = static_cast<uint32_t>(sets[2]);
  spec->months = static_cast<uint16_t>(sets[3]);
  spec->weekdays = static_cast<uint16_t>(sets[4]);
  return p;
}

}  // namespace

const char16_t* ParseCronField(const char16_t* field, uint32_t lower, uint32_t upper, uint64_t* set) {
  return Parse(field, lower, upper, FieldNames{nullptr, 0, 0, upper}, set);
}

const char16_t* ParseNamedCronField(const char16_t* field, CronFieldKind kind, uint64_t* set) {
  switch (kind) {
    case CronFieldKind::kMinutes:
      return ParseCronField(field, 0, 59, set);
    case CronFieldKind::kHours:
      return ParseCronField(field, 0, 23, set);
    case CronFieldKind::kDays:
      return ParseCronField(field, 1, 31, set);
    case CronFieldKind::kMonths:
      return Parse(field, 1, 12, FieldNames{kMonthNames, 12, 1, 12}, set);
    case CronFieldKind::kWeekdays: {
      // `*` stays 0 to 6; a written 7 (alone, as a range's end, or reached
      // by a step) is Sunday.
      const char16_t* end = Parse(field, 0, 6, FieldNames{kDayNames, 7, 0, 7}, set);
      if (end != nullptr && (*set >> 7 & 1) != 0) *set = (*set & ~(uint64_t{1} << 7)) | 1;
      return end;
    }
  }
  return nullptr;
}

const char16_t* ParseCronTime(const char16_t* value, CronSpec* spec) {
  const char16_t* p = value;
  while (IsBlank(*p)) ++p;
  if (*p != u'@') return ParseFields(p, spec);
  ++p;
  for (const Shortcut& shortcut : kShortcuts) {
    const char16_t* q = p;
    const char16_t* w = shortcut.word;
    while (*w != 0 && Lower(*q) == *w) {
      ++q;
      ++w;
    }
    if (*w != 0 || !(IsBlank(*q) || *q == 0)) continue;
    if (ParseFields(shortcut.fields, spec) == nullptr) return nullptr;
    return q;
  }
  return nullptr;
}

}  // namespace tovrin
