/*
 * Checks the behaviour of AbsolutePath that both platforms share, with expected values built by
 * std::filesystem.
 */
#include "base/absolute_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tovrin {
namespace {

// Goes through UTF-8 because a path's native characters differ: wide on Windows, bytes on Linux.
Text TextOf(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return Utf8ToUtf16(std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

TEST(AbsolutePath, RelativePathsAreResolvedAgainstTheCurrentFolder) {
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_EQ(AbsolutePath(u"rel.conf"), TextOf(here / "rel.conf"));
  EXPECT_EQ(AbsolutePath(u"h\u00E9 t.log"), TextOf(here / u8"h\u00E9 t.log"));
  EXPECT_EQ(AbsolutePath(u""), Text()) << "an empty path stays empty";
}

TEST(AbsolutePath, AbsolutePathsStayAsTheyAre) {
  // Built from the current folder, so that it is absolute on whichever platform runs the test.
  const Text here = TextOf(std::filesystem::current_path() / "x.conf");
  EXPECT_EQ(AbsolutePath(here), here);
}

}  // namespace
}  // namespace tovrin
