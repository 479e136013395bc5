/*
 * Builds a table of pictures, each with a fixed time and the text it must give, so that different
 * formatters can be held to the same expectations. Hand-written rows come first, then rows
 * computed for a range of years. A row can also be turned into one printable line that identifies
 * it when a comparison fails.
 */
#include "log/picture_format_testing.h"

namespace tovrin::testing {

std::vector<PictureCase> PictureCases() {
  constexpr PictureKind D = PictureKind::kDate;
  constexpr PictureKind T = PictureKind::kTime;
  // Every field but the year has a single digit, so a missing or surplus leading zero shows: d
  // gives 5, dd gives 05.
  const SystemTime morning = CalendarTime(2009, 3, 5, 9, 7, 8);  // a Thursday
  // An hour past noon: 21 must become 9 for h and 09 for hh, with PM.
  const SystemTime evening = CalendarTime(2013, 11, 20, 21, 45, 59);  // a Wednesday
  // Hour 0 must read as 12 AM with h but stay 0 with H.
  const SystemTime midnight = CalendarTime(2020, 1, 5, 0, 0, 0);  // a Sunday
  const SystemTime noon = CalendarTime(2021, 2, 6, 12, 0, 0);
  // A trailing true sets wine_differs, and the comparison with the platform's formatter skips that
  // row; the other rows leave it false.
  std::vector<PictureCase> cases = {
      {D, u"d", morning, u"5"},
      {D, u"dd", morning, u"05"},
      {D, u"ddd", morning, u"Thu"},
      {D, u"dddd", morning, u"Thursday"},
      {D, u"ddddd", morning, u"Thursday"},
      {D, u"M", morning, u"3"},
      {D, u"MM", morning, u"03"},
      {D, u"MMM", morning, u"Mar"},
      {D, u"MMMM", morning, u"March"},
      {D, u"MMMMM", morning, u"March"},
      {D, u"yy", morning, u"09"},
      {D, u"yyy", morning, u"2009"},
      {D, u"yyyy", morning, u"2009"},
      {D, u"yyyyy", morning, u"2009"},
      {D, u"y", morning, u"9", true},
      {D, u"g", morning, u"A.D.", true},
      {D, u"gg", morning, u"A.D.", true},
      {D, u"dd/MM/yyyy", morning, u"05/03/2009"},
      {D, u"yyyy'-'MM'-'dd", morning, u"2009-03-05"},
      {D, u"dddd', 'MMMM dd", morning, u"Thursday, March 05"},
      {D, u"d dd ddd dddd M MM MMM MMMM", evening, u"20 20 Wed Wednesday 11 11 Nov November"},
      {D, u"ddd dddd MMM MMMM yy", midnight, u"Sun Sunday Jan January 20"},
      {D, u"'abc", morning, u"abc"},
      {D, u"'a''b'", morning, u"a'b"},
      {D, u"''", morning, u""},
      {D, u"''''", morning, u"'"},
      {D, u"a'b'c", morning, u"abc"},
      {D, u"d'", morning, u"5"},
      {D, u"'dd'dd", morning, u"dd05"},
      {D, u"hh:mm H t tt s", morning, u"hh:mm H t tt s"},
      {D, u"", morning, u""},
      {D, u"x, ", morning, u"x, "},
      {T, u"h", morning, u"9"},
      {T, u"hh", morning, u"09"},
      {T, u"hhh", morning, u"09"},
      {T, u"H", morning, u"9"},
      {T, u"HH", morning, u"09"},
      {T, u"HHH", morning, u"09"},
      {T, u"m", morning, u"7"},
      {T, u"mm", morning, u"07"},
      {T, u"mmm", morning, u"07"},
      {T, u"s", morning, u"8"},
      {T, u"ss", morning, u"08"},
      {T, u"sss", morning, u"08"},
      {T, u"t", morning, u"A"},
      {T, u"tt", morning, u"AM"},
      {T, u"ttt", morning, u"AM"},
      {T, u"h:mm:ss tt", morning, u"9:07:08 AM"},
      {T, u"HH':'mm':'ss", morning, u"09:07:08"},
      {T, u"hH", morning, u"99"},
      {T, u"h hh H HH m mm s ss t tt", evening, u"9 09 21 21 45 45 59 59 P PM"},
      {T, u"h hh H HH m mm s ss t tt", midnight, u"12 12 0 00 0 00 0 00 A AM"},
      {T, u"h hh H HH t tt", noon, u"12 12 12 12 P PM"},
      {T, u"dd yy MM g", morning, u"dd yy MM g"},
      {T, u"'h''h", morning, u"h'h"},
      {T, u"", morning, u""},
  };
  for (int year = 2010; year <= 2019; ++year) {
    const SystemTime time = CalendarTime(year, 6, 15, 10, 0, 0);
    // Needs no padding only because the years give 10 to 19; 2009 would yield "9" where yy gives
    // "09".
    const Text last_two = Widen(std::to_string(year % 100));
    cases.push_back({D, u"yy|yyyy", time, last_two + u"|" + Widen(std::to_string(year))});
    cases.push_back({D, u"y", time, Widen(std::to_string(year % 10)), true});
  }
  return cases;
}

std::string Describe(const PictureCase& c) {
  // The kind is part of the name because the same picture gives different text by kind: dd is the
  // day in a date but is copied in a time. Numbers are not padded, as in date 'dd' at 2009-3-5
  // 9:7:8.
  return std::string(c.kind == PictureKind::kDate ? "date '" : "time '") + Utf16ToUtf8(c.picture) +
         "' at " + std::to_string(c.time.year) + "-" + std::to_string(c.time.month) + "-" +
         std::to_string(c.time.day) + " " + std::to_string(c.time.hour) + ":" +
         std::to_string(c.time.minute) + ":" + std::to_string(c.time.second);
}

}  // namespace tovrin::testing
