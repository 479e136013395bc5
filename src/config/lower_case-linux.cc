#include <locale.h>
#include <wctype.h>

#include "config/lower_case.h"

namespace tovrin {
namespace {

// A private Unicode locale, so that the process's own locale (often "C",
// which knows only ASCII) neither matters nor changes.
locale_t UnicodeLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

void LowerCase(char16_t* text, size_t count) {
  const locale_t locale = UnicodeLocale();
  for (size_t i = 0; i < count; ++i) {
    const char16_t unit = text[i];
    if (unit >= u'A' && unit <= u'Z') {
      text[i] = static_cast<char16_t>(unit + (u'a' - u'A'));
    } else if (unit >= 0x80 && (unit < 0xD800 || unit > 0xDFFF) && locale != static_cast<locale_t>(0)) {
      // Only a mapping that stays inside one unit can be written back.
      const wint_t lower = towlower_l(unit, locale);
      if (lower <= 0xFFFF && (lower < 0xD800 || lower > 0xDFFF)) text[i] = static_cast<char16_t>(lower);
    }
  }
}

}  // namespace tovrin
