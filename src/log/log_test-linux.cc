// The Linux log's lines: each entry is one line ending in LF, written in one
// write, and appending to a file whose last line has no end ends it first.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/paths.h"
#include "base/testing.h"
#include "log/log.h"

namespace tovrin {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Write calls the process has made so far (every thread's).
long WriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = -1;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

class LinuxLogTest : public ::testing::Test {
 protected:
  void SetUp() override { LogPath = dir_.File("halvo.log"); }
  void TearDown() override {
    CloseLog();
    LogPath.reset();
  }
  std::string Contents() { return ReadBytes(dir_.path() / "halvo.log"); }

  TempDir dir_;
};

TEST_F(LinuxLogTest, EachEntryIsOneLineWrittenInOneWrite) {
  OpenLog();
  ASSERT_TRUE(IsLogOpen());
  const Text pair = u"\U0001F600";  // a surrogate pair across the 255-unit runs
  const struct {
    const char* name;
    Text text;
  } cases[] = {
      {"short", u"Started."},
      {"longer than one run", Text(600, u'c')},
      {"pair where the runs are cut", Text(230, u'a') + pair + Text(300, u'b')},
      {"line break of its own", u"a\r\nb"},
  };
  for (const auto& c : cases) {
    // The count is the whole process's: a sanitizer's runtime may write
    // now and then, so the fewest of a few tries counts.
    long fewest = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const size_t before = Contents().size();
      const long calls = WriteCalls();
      LogWriter({c.text});
      const long made = WriteCalls() - calls;
      if (calls >= 0 && (fewest < 0 || made < fewest)) fewest = made;
      const std::string added = Contents().substr(before);
      ASSERT_EQ(added.size(), 22 + Utf16ToUtf8(c.text).size() + 1) << c.name;
      EXPECT_EQ(added.substr(19, 3), " - ") << c.name;
      EXPECT_EQ(added.substr(22), Utf16ToUtf8(c.text) + "\n") << c.name;
    }
    if (fewest >= 0) {
      EXPECT_EQ(fewest, 1) << c.name;
    }
  }
}

TEST_F(LinuxLogTest, AppendingEndsALastLineThatHasNoEnd) {
  const struct {
    const char* existing;
    const char* before_entry;  // what stands before the new entry
  } cases[] = {
      {"", ""},
      {"old line", "old line\n"},
      {"old line\n", "old line\n"},
      {"old\r\nline\r", "old\r\nline\r\n"},
  };
  for (const auto& c : cases) {
    WriteBytes(dir_.path() / "halvo.log", c.existing);
    OpenLog();
    LogWriter({u"x"});
    CloseLog();
    const std::string bytes = Contents();
    const std::string expected_start = c.before_entry;
    EXPECT_EQ(bytes.substr(0, expected_start.size()), expected_start) << '"' << c.existing << '"';
    EXPECT_EQ(bytes.size(), expected_start.size() + 22 + 2) << '"' << c.existing << '"';
  }
}

}  // namespace
}  // namespace tovrin
