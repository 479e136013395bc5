#include <gtest/gtest.h>

#include <filesystem>

#include "base/absolute_path.h"

namespace tovrin {
namespace {

// No link is followed: ".." means what it meant from the folder it was
// given in, as the shell would have taken it there.
TEST(AbsolutePathLinux, DotsStayAsWritten) {
  const Text here = Utf8ToUtf16(std::filesystem::current_path().string());
  EXPECT_EQ(AbsolutePath(u"../rel.log"), here + u"/../rel.log");
  EXPECT_EQ(AbsolutePath(u"/etc/../x"), Text(u"/etc/../x"));
}

}  // namespace
}  // namespace tovrin
