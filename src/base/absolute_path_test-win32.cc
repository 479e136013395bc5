/*
 * Checks on Windows that dots are folded and slashes turned, in a relative path and in one with a
 * drive.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/absolute_path.h"

namespace tovrin {
namespace {

// What `install -crel.conf -l..\rel.log` registers.
TEST(AbsolutePathWin32, DotsAreResolvedAndSlashesTurned) {
  const std::filesystem::path here = std::filesystem::current_path();
  const Text parent = reinterpret_cast<const char16_t*>(here.parent_path().wstring().c_str());
  ASSERT_NE(here, here.parent_path()) << "the test needs a folder above the current one";
  // A parent that is a drive's root, such as C:\, already ends in a backslash.
  EXPECT_EQ(AbsolutePath(u"..\\rel.log"), parent + (parent.back() == u'\\' ? u"" : u"\\") + u"rel.log");
  EXPECT_EQ(AbsolutePath(u"C:\\a\\.\\b\\..\\c/d.conf"), Text(u"C:\\a\\c\\d.conf"));
}

}  // namespace
}  // namespace tovrin
