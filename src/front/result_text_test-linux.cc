/*
 * Checks that a value above 2^31 gets no hex form here, unlike in the Windows build.
 */
#include <gtest/gtest.h>

#include "front/result_text.h"

namespace tovrin {
namespace {

TEST(ResultTextLinux, AlwaysDecimal) {
  EXPECT_EQ(ResultText(3), "3");
  EXPECT_EQ(ResultText(0xC0000005u), "3221225477");
}

}  // namespace
}  // namespace tovrin
