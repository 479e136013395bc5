#include "config/parse_integer.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace {

TEST(ParseInteger, ReadsSignsBasesAndReportsWhereItEnded) {
  struct Case {
    const char16_t* text;
    int32_t value;
    int end;  // offset of the end position, -1 for "the very start"
  } cases[] = {
      {u"42", 42, 2},           {u"  \t\u00a07", 7, 5},  {u"-0x10", -16, 5},
      {u"0x", 0, -1},           {u"12abc", 12, 2},      {u"+ 5", 0, -1},
      {u"+5", 5, 2},            {u"0X1e", 30, 4},       {u"", 0, -1},
      {u"abc", 0, -1},          {u"-", 0, -1},          {u"4294967295", -1, 10},
      {u"4294967296", 0, 10},   {u"0x1G", 1, 3},        {u"007", 7, 3},
  };
  for (const Case& c : cases) {
    const char16_t* end = nullptr;
    EXPECT_EQ(ParseInteger(c.text, &end), c.value);
    EXPECT_EQ(end - c.text, c.end < 0 ? 0 : c.end);
  }
}

// A number fits when it is a 32-bit unsigned number, or a 32-bit signed one
// with '-'; the end is where the digits end either way.
TEST(ParseInteger, TellsWhetherTheNumberFits32Bits) {
  struct Case {
    const char16_t* text;
    bool fits;
    int32_t value;  // the low 32 bits
  } cases[] = {
      {u"4294967295", true, -1},          {u"4294967296", false, 0},
      {u"4294967396", false, 100},        {u"0xFFFFFFFF", true, -1},
      {u"0x100000000", false, 0},         {u"-2147483648", true, INT32_MIN},
      {u"-2147483649", false, INT32_MAX}, {u"-4294967295", false, 1},
      {u"00000000000000000042", true, 42}, {u"99999999999999999999999", false, -159'383'553},
      {u"abc", true, 0},                  {u"-0", true, 0},
  };
  for (const Case& c : cases) {
    bool fits = !c.fits;
    const char16_t* end = nullptr;
    EXPECT_EQ(ParseInteger(c.text, &end, &fits), c.value) << static_cast<int>(end - c.text);
    EXPECT_EQ(fits, c.fits) << static_cast<int>(end - c.text);
  }
}

}  // namespace
}  // namespace tovrin
