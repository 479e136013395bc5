/*
 * Checks the cron parsers with tables of inputs: a row pairs a text with the bit set and the
 * number of units it must yield, or lists a text that must return null. Bits and Range build the
 * expected sets without the parser. Named fields are also compared with the plain parser, and
 * shortcuts with the five fields they stand for, so those tests spell out no sets.
 */
#include "config/cron_field.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/text.h"

namespace tovrin {
namespace {

// Bit v stands for value v, so Bits({0, 2}) is 5. The shifted 1 is 64 bits wide because minutes
// reach bit 59.
uint64_t Bits(std::initializer_list<int> values) {
  uint64_t set = 0;
  for (int v : values) set |= uint64_t{1} << v;
  return set;
}

// Both ends count, and a last value that the step misses is left out: Range(0, 59, 5) ends at 55.
// A step of 0 would never end.
uint64_t Range(int first, int last, int step = 1) {
  uint64_t set = 0;
  for (int v = first; v <= last; v += step) set |= uint64_t{1} << v;
  return set;
}

TEST(CronField, Accepted) {
  // In "30/-10" the unsigned step is 4294967286: the walk sets 30, 20, 10 and 0, then wraps far
  // above 30 and stops. "4/-2" passes 0 without setting it, as the lower bound is 1. "5/10" yields
  // 5 alone, since a single number is a range that ends at itself.
  const struct {
    const char16_t* field;
    uint32_t lower, upper;
    uint64_t set;
    size_t end;  // units read
  } cases[] = {
      {u"*/15", 0, 59, Bits({0, 15, 30, 45}), 4},
      {u"5/10", 0, 59, Bits({5}), 4},
      {u"5-5", 0, 59, Bits({5}), 3},
      {u"5- 7", 0, 59, Bits({5, 6, 7}), 4},
      {u"*/ 5", 0, 59, Range(0, 59, 5), 4},
      {u"0x1e", 0, 59, Bits({30}), 4},
      {u"+5", 0, 59, Bits({5}), 2},
      {u"1,2, 3", 0, 59, Bits({1, 2, 3}), 6},
      {u"  *", 0, 23, Range(0, 23), 3},
      {u"*", 1, 31, Range(1, 31), 1},
      {u"1-31/2 rest", 1, 31, Range(1, 31, 2), 6},
      {u"10-20/5,0\t", 0, 59, Bits({0, 10, 15, 20}), 9},
      {u"6,0", 0, 6, Bits({0, 6}), 3},
      {u"12\u00A0", 1, 12, Bits({12}), 2},
      {u"30/-10", 0, 59, Bits({0, 10, 20, 30}), 6},  // the step walks down with wrap-around
      {u"4/-2", 1, 31, Bits({2, 4}), 4},              // never below the field's lowest value
  };
  for (const auto& c : cases) {
    const std::string name = Utf16ToUtf8(c.field);
    uint64_t set = 0;
    const char16_t* end = ParseCronField(c.field, c.lower, c.upper, &set);
    ASSERT_NE(end, nullptr) << name;
    // Leading blanks are counted, the unit that ended the field is not: "  *" gives 3, and "1-31/2
    // rest" gives 6.
    EXPECT_EQ(static_cast<size_t>(end - c.field), c.end) << name;
    EXPECT_EQ(set, c.set) << name;
  }
}

TEST(CronField, Rejected) {
  // "-5" reads as 4294967291 and so lies above the upper bound. "*-5" fails because a star cannot
  // begin a range. "1, *" fails because a star must stand directly after the comma, while a number
  // may have blanks before it.
  const struct {
    const char16_t* field;
    uint32_t lower, upper;
  } cases[] = {
      {u"10-5", 0, 59}, {u"60", 0, 59},  {u"7", 0, 6},   {u"0", 1, 31},  {u"0", 1, 12},
      {u"-5", 0, 59},   {u"*-5", 0, 59}, {u"5x", 0, 59}, {u"1, *", 0, 59}, {u"0x", 0, 59},
      {u"", 0, 59},     {u"   ", 0, 59}, {u"5-", 0, 59}, {u"5/", 0, 59},  {u"*/0", 0, 59},
      {u"5,", 0, 59},   {u",5", 0, 59},  {u"1-60", 0, 59}, {u"5-0x40", 0, 59},
  };
  for (const auto& c : cases) {
    uint64_t set = 0;
    // The set is not looked at: a refused field may have filled part of it, as "5x" does with bit
    // 5.
    EXPECT_EQ(ParseCronField(c.field, c.lower, c.upper, &set), nullptr) << Utf16ToUtf8(c.field);
  }
}

// The returned position is the blank that ended a field, and the next call skips leading blanks,
// so the result can be passed straight back in.
TEST(CronField, FieldsFollowEachOther) {
  const char16_t* text = u"0 12 * * 1-5 trailing";
  uint64_t sets[5];
  const uint32_t bounds[5][2] = {{0, 59}, {0, 23}, {1, 31}, {1, 12}, {0, 6}};
  const char16_t* p = text;
  for (int i = 0; i < 5; ++i) {
    p = ParseCronField(p, bounds[i][0], bounds[i][1], &sets[i]);
    ASSERT_NE(p, nullptr) << i;
  }
  EXPECT_EQ(sets[0], Bits({0}));
  EXPECT_EQ(sets[1], Bits({12}));
  EXPECT_EQ(sets[2], Range(1, 31));
  EXPECT_EQ(sets[3], Range(1, 12));
  EXPECT_EQ(sets[4], Range(1, 5));
  EXPECT_EQ(TextView(p), u" trailing");
}

// Names, 7 for Sunday and shortcuts: what crontabs write.
TEST(CronField, NamesAndSunday) {
  const struct {
    const char16_t* field;
    CronFieldKind kind;
    uint64_t set;
    size_t end;  // units read
  } cases[] = {
      {u"mon-fri", CronFieldKind::kWeekdays, Range(1, 5), 7},
      {u"MON-Fri", CronFieldKind::kWeekdays, Range(1, 5), 7},
      {u"sun", CronFieldKind::kWeekdays, Bits({0}), 3},
      {u"sat,sun", CronFieldKind::kWeekdays, Bits({0, 6}), 7},
      {u"7", CronFieldKind::kWeekdays, Bits({0}), 1},
      {u"5-7", CronFieldKind::kWeekdays, Bits({0, 5, 6}), 3},
      {u"fri-7", CronFieldKind::kWeekdays, Bits({0, 5, 6}), 5},
      {u"1-7/2", CronFieldKind::kWeekdays, Bits({0, 1, 3, 5}), 5},  // 7 reached by a step
      {u"0-7", CronFieldKind::kWeekdays, Range(0, 6), 3},
      {u"7-7", CronFieldKind::kWeekdays, Bits({0}), 3},
      {u"*", CronFieldKind::kWeekdays, Range(0, 6), 1},
      {u"*/2", CronFieldKind::kWeekdays, Bits({0, 2, 4, 6}), 3},
      {u"mon-sat/2", CronFieldKind::kWeekdays, Bits({1, 3, 5}), 9},
      {u"1-5 mon", CronFieldKind::kWeekdays, Range(1, 5), 3},
      {u"jan", CronFieldKind::kMonths, Bits({1}), 3},
      {u"jan,jul", CronFieldKind::kMonths, Bits({1, 7}), 7},
      {u"Jun-AUG", CronFieldKind::kMonths, Range(6, 8), 7},
      {u"jan-dec/3", CronFieldKind::kMonths, Bits({1, 4, 7, 10}), 9},
      {u"dec", CronFieldKind::kMonths, Bits({12}), 3},
      {u"3,dec", CronFieldKind::kMonths, Bits({3, 12}), 5},
      {u"0xc", CronFieldKind::kMonths, Bits({12}), 3},  // hexadecimal before names
      {u"mar- may", CronFieldKind::kMonths, Range(3, 5), 8},  // blanks where a number may have them
      {u"*/15", CronFieldKind::kMinutes, Bits({0, 15, 30, 45}), 4},
      {u"23", CronFieldKind::kHours, Bits({23}), 2},
      {u"31", CronFieldKind::kDays, Bits({31}), 2},
  };
  for (const auto& c : cases) {
    const std::string name = Utf16ToUtf8(c.field);
    uint64_t set = 0;
    const char16_t* end = ParseNamedCronField(c.field, c.kind, &set);
    ASSERT_NE(end, nullptr) << name;
    EXPECT_EQ(static_cast<size_t>(end - c.field), c.end) << name;
    EXPECT_EQ(set, c.set) << name;
  }
}

TEST(CronField, NamesRejected) {
  // "monday" matches mon and then meets a d, which cannot end a field. "7-1" is refused because
  // the order is checked before 7 becomes 0. "jan/feb" fails because a step is read without names.
  const struct {
    const char16_t* field;
    CronFieldKind kind;
  } cases[] = {
      {u"mom", CronFieldKind::kWeekdays},      {u"8", CronFieldKind::kWeekdays},
      {u"monday", CronFieldKind::kWeekdays},   {u"fri-mon", CronFieldKind::kWeekdays},
      {u"7-1", CronFieldKind::kWeekdays},      {u"jan", CronFieldKind::kWeekdays},
      {u"mon", CronFieldKind::kMonths},        {u"13", CronFieldKind::kMonths},
      {u"dec-jan", CronFieldKind::kMonths},    {u"jan/feb", CronFieldKind::kMonths},
      {u"mon", CronFieldKind::kMinutes},       {u"jan", CronFieldKind::kDays},
      {u"ju", CronFieldKind::kMonths},         {u"j", CronFieldKind::kMonths},
      {u"mon-", CronFieldKind::kWeekdays},     {u"sun,", CronFieldKind::kWeekdays},
      {u"*-sun", CronFieldKind::kWeekdays},    {u"0-8", CronFieldKind::kWeekdays},
  };
  for (const auto& c : cases) {
    uint64_t set = 0;
    EXPECT_EQ(ParseNamedCronField(c.field, c.kind, &set), nullptr) << Utf16ToUtf8(c.field);
  }
}

// Without names and 7 the fields compile exactly as the plain parser does.
TEST(CronField, NumbersCompileAsBefore) {
  const struct {
    const char16_t* field;
    CronFieldKind kind;
    // These must repeat the bounds the named parser uses for the kind, or two unlike fields are
    // compared.
    uint32_t lower, upper;
  } cases[] = {
      {u"*/15", CronFieldKind::kMinutes, 0, 59},  {u"30/-10", CronFieldKind::kMinutes, 0, 59},
      {u"1,2, 3", CronFieldKind::kHours, 0, 23},  {u"4/-2", CronFieldKind::kDays, 1, 31},
      {u"*/5", CronFieldKind::kMonths, 1, 12},    {u"0x1-0xc/2", CronFieldKind::kMonths, 1, 12},
      {u"*/3", CronFieldKind::kWeekdays, 0, 6},   {u"6,0", CronFieldKind::kWeekdays, 0, 6},
      {u"3/-2", CronFieldKind::kWeekdays, 0, 6},  {u"*/1", CronFieldKind::kWeekdays, 0, 6},
      {u"-1", CronFieldKind::kWeekdays, 0, 6},    {u"5x", CronFieldKind::kMonths, 1, 12},
  };
  for (const auto& c : cases) {
    uint64_t plain = 0;
    uint64_t named = 0;
    const char16_t* plain_end = ParseCronField(c.field, c.lower, c.upper, &plain);
    const char16_t* named_end = ParseNamedCronField(c.field, c.kind, &named);
    // Both calls read the same buffer, so equal ends mean the same position or two refusals, as
    // for "-1" and "5x".
    EXPECT_EQ(plain_end, named_end) << Utf16ToUtf8(c.field);
    if (plain_end != nullptr) {
      EXPECT_EQ(plain, named) << Utf16ToUtf8(c.field);
    }
  }
}

TEST(CronField, Shortcuts) {
  const struct {
    const char16_t* value;
    const char16_t* fields;  // what the shortcut stands for
  } cases[] = {
      {u"@yearly", u"0 0 1 1 *"},  {u"@annually", u"0 0 1 1 *"}, {u"@monthly", u"0 0 1 * *"},
      {u"@weekly", u"0 0 * * 0"},  {u"@daily", u"0 0 * * *"},    {u"@midnight", u"0 0 * * *"},
      {u"@hourly", u"0 * * * *"},  {u"@DAILY", u"0 0 * * *"},    {u"  @Hourly  ", u"0 * * * *"},
      {u"@daily trailing", u"0 0 * * *"},
      {u"0 9 * jan,jul Mon-Fri", u"0 9 * 1,7 1-5"},
      {u"0 0 * * 7", u"0 0 * * 0"},
  };
  for (const auto& c : cases) {
    const std::string name = Utf16ToUtf8(c.value);
    CronSpec got;
    CronSpec want;
    // Text after a shortcut is accepted, as in "@daily trailing": the parser stops behind the word
    // and leaves the rest to its caller.
    ASSERT_NE(ParseCronTime(c.value, &got), nullptr) << name;
    ASSERT_NE(ParseCronTime(c.fields, &want), nullptr) << name;
    EXPECT_EQ(got.minutes, want.minutes) << name;
    EXPECT_EQ(got.hours, want.hours) << name;
    EXPECT_EQ(got.days, want.days) << name;
    EXPECT_EQ(got.months, want.months) << name;
    EXPECT_EQ(got.weekdays, want.weekdays) << name;
  }
  // The word must follow the @ directly and end at a blank or the end of the text. Without the @
  // the value is read as five fields, so "daily" fails at its first and "0 0 * *" at its missing
  // fifth.
  for (const char16_t* bad : {u"@fortnightly", u"@", u"@reboot", u"@dailyx", u"@daily,", u"daily",
                              u"@ daily", u"0 0 * *", u"0 0 * * mom", u"0 0 * * 8", u""}) {
    CronSpec spec;
    EXPECT_EQ(ParseCronTime(bad, &spec), nullptr) << Utf16ToUtf8(bad);
  }
}

}  // namespace
}  // namespace tovrin
