/*
 * Checks both sides of the limit: 0x80000000 stays decimal, 0x80000001 is the first value with the
 * hex form added, and 0xFFFFFFFF is the largest possible.
 */
#include <gtest/gtest.h>

#include "front/result_text.h"

namespace tovrin {
namespace {

TEST(ResultTextWin32, AboveTwoToThe31AlsoInHex) {
  EXPECT_EQ(ResultText(0), "0");
  EXPECT_EQ(ResultText(3), "3");
  EXPECT_EQ(ResultText(0x80000000u), "2147483648") << "2^31 itself is not above it";
  EXPECT_EQ(ResultText(0x80000001u), "2147483649 (0x80000001)");
  EXPECT_EQ(ResultText(0xC0000005u), "3221225477 (0xC0000005)");
  EXPECT_EQ(ResultText(0xFFFFFFFFu), "4294967295 (0xFFFFFFFF)");
}

}  // namespace
}  // namespace tovrin
