#include "config/cron_field.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/text.h"

namespace tovrin {
namespace {

uint64_t Bits(std::initializer_list<int> values) {
  uint64_t set = 0;
  for (int v : values) set |= uint64_t{1} << v;
  return set;
}

uint64_t Range(int first, int last, int step = 1) {
  uint64_t set = 0;
  for (int v = first; v <= last; v += step) set |= uint64_t{1} << v;
  return set;
}

TEST(CronField, Accepted) {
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
    EXPECT_EQ(static_cast<size_t>(end - c.field), c.end) << name;
    EXPECT_EQ(set, c.set) << name;
  }
}

TEST(CronField, Rejected) {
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
    EXPECT_EQ(ParseCronField(c.field, c.lower, c.upper, &set), nullptr) << Utf16ToUtf8(c.field);
  }
}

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

}  // namespace
}  // namespace tovrin
