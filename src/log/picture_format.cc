#include "log/picture_format.h"

namespace tovrin {
namespace {

constexpr const char16_t* kDayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                          u"Thursday", u"Friday", u"Saturday"};
constexpr const char16_t* kDayAbbreviations[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
constexpr const char16_t* kMonthNames[12] = {u"January", u"February", u"March",     u"April",
                                             u"May",     u"June",     u"July",      u"August",
                                             u"September", u"October", u"November", u"December"};
constexpr const char16_t* kMonthAbbreviations[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                     u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
// The era of the Gregorian calendar as the en-US locale names it.
constexpr const char16_t* kEra = u"A.D.";

// Fills `out` up to its last unit, which stays for the terminator; remembers
// when something did not fit.
class Output {
 public:
  Output(char16_t* out, size_t capacity) : out_(out), capacity_(capacity) {}

  void Put(char16_t c) {
    if (length_ + 1 >= capacity_) {
      overflow_ = true;
      return;
    }
    out_[length_++] = c;
  }
  void Put(const char16_t* text) {
    while (*text != 0) Put(*text++);
  }
  // Decimal digits of `value`, at least `width` of them.
  void Number(unsigned value, int width) {
    char16_t digits[10];
    int n = 0;
    do {
      digits[n++] = static_cast<char16_t>(u'0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i) Put(u'0');
    while (n > 0) Put(digits[--n]);
  }

  size_t Finish() {
    if (overflow_) length_ = 0;
    if (capacity_ > 0) out_[length_] = 0;
    return length_;
  }

 private:
  char16_t* out_;
  size_t capacity_;
  size_t length_ = 0;
  bool overflow_ = false;
};

// A run of `count` date letters `letter`; false when it is no date letter.
// Runs longer than the longest documented one act as the longest.
bool PutDateField(char16_t letter, size_t count, const SystemTime& time, Output& out) {
  switch (letter) {
    case u'd':
      if (count <= 2) {
        out.Number(time.day, static_cast<int>(count));
      } else {
        // The day of the week follows from the date; the field is not trusted.
        const int weekday = DayOfWeek(time.year, time.month, time.day);
        out.Put(count == 3 ? kDayAbbreviations[weekday] : kDayNames[weekday]);
      }
      return true;
    case u'M':
      if (count <= 2) {
        out.Number(time.month, static_cast<int>(count));
      } else if (time.month >= 1 && time.month <= 12) {
        out.Put(count == 3 ? kMonthAbbreviations[time.month - 1] : kMonthNames[time.month - 1]);
      }
      return true;
    case u'y':
      if (count == 1) {
        out.Number(time.year % 10, 1);
      } else if (count == 2) {
        out.Number(time.year % 100, 2);
      } else {
        out.Number(time.year, 1);
      }
      return true;
    case u'g':
      out.Put(kEra);
      return true;
    default:
      return false;
  }
}

// A run of `count` time letters `letter`; false when it is no time letter.
bool PutTimeField(char16_t letter, size_t count, const SystemTime& time, Output& out) {
  const int width = count >= 2 ? 2 : 1;
  switch (letter) {
    case u'h': {
      const unsigned twelve = time.hour % 12;
      out.Number(twelve == 0 ? 12 : twelve, width);
      return true;
    }
    case u'H':
      out.Number(time.hour, width);
      return true;
    case u'm':
      out.Number(time.minute, width);
      return true;
    case u's':
      out.Number(time.second, width);
      return true;
    case u't':
      out.Put(time.hour < 12 ? u'A' : u'P');
      if (count >= 2) out.Put(u'M');
      return true;
    default:
      return false;
  }
}

}  // namespace

size_t FormatPicture(PictureKind kind, TextView picture, const SystemTime& time, char16_t* out,
                     size_t capacity) {
  Output output(out, capacity);
  const size_t size = picture.size();
  size_t i = 0;
  while (i < size) {
    const char16_t c = picture[i];
    if (c == u'\'') {
      // A quoted literal: '' inside it is one quote; an open quote runs to
      // the end of the picture.
      ++i;
      while (i < size) {
        if (picture[i] == u'\'') {
          if (i + 1 < size && picture[i + 1] == u'\'') {
            output.Put(u'\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        output.Put(picture[i++]);
      }
      continue;
    }
    size_t run = 1;
    while (i + run < size && picture[i + run] == c) ++run;
    const bool field = kind == PictureKind::kDate ? PutDateField(c, run, time, output)
                                                  : PutTimeField(c, run, time, output);
    if (!field) {
      for (size_t k = 0; k < run; ++k) output.Put(c);
    }
    i += run;
  }
  return output.Finish();
}

}  // namespace tovrin
