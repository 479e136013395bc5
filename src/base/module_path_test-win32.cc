/*
 * Checks that on Windows the last dot counts even inside a folder name, and that no dot gives 0.
 */
#include <gtest/gtest.h>

#include "base/module_path.h"

namespace tovrin {
namespace {

TEST(ExtensionStart, LastDotOfTheWholePath) {
  EXPECT_EQ(ExtensionStart(u"C:\\Tools\\halvo.exe"), 14u);
  EXPECT_EQ(ExtensionStart(u"C:\\To.ols\\halvo"), 5u) << "a dot in a folder cuts the path there";
  EXPECT_EQ(ExtensionStart(u"halvo"), 0u) << "no dot: the bare extension";
}

}  // namespace
}  // namespace tovrin
