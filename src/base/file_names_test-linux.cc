// File names that are not UTF-8 name the same file on the way through the
// core: a Latin-1 byte must not become U+FFFD and so another file.
#include "base/file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"

namespace tovrin {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(FileLinux, NamesThatAreNotUtf8OpenTheFileNamed) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  // The file named, and the one that a replacement character would name.
  WriteBytes(folder + "conf-\xE9.conf", "named");
  WriteBytes(folder + "conf-\xEF\xBF\xBD.conf", "other");

  std::string bytes;
  ASSERT_TRUE(File::ReadAll(Utf8ToUtf16(folder + "conf-\xE9.conf"), &bytes));
  EXPECT_EQ(bytes, "named");

  File log;
  ASSERT_EQ(log.OpenForAppend(Utf8ToUtf16(folder + "log-\xE9\xFF.log")), File::AppendOpen::kCreated);
  ASSERT_TRUE(log.Write("x", 1));
  log.Close();
  EXPECT_EQ(ReadBytes(folder + "log-\xE9\xFF.log"), "x") << "the log is created under the name given";
}

}  // namespace
}  // namespace tovrin
