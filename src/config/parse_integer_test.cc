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

}  // namespace
}  // namespace tovrin
