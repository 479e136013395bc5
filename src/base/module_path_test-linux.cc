/*
 * Checks that on Linux a dot counts only after the last slash, and that otherwise the path's
 * length is returned.
 */
#include <gtest/gtest.h>

#include "base/module_path.h"

namespace tovrin {
namespace {

TEST(ExtensionStart, LastDotOfTheFileNameOnly) {
  EXPECT_EQ(ExtensionStart(u"/usr/local/bin/halvo"), 20u) << "no extension: appended";
  EXPECT_EQ(ExtensionStart(u"/home/a/.local/bin/halvo"), 24u) << "a dot in a folder is no extension";
  EXPECT_EQ(ExtensionStart(u"/opt/halvo.bin"), 10u);
}

}  // namespace
}  // namespace tovrin
