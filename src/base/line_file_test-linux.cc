// What another local user can put where the history or the log belongs:
// the service neither blocks on it nor follows it.
#include "base/line_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/testing.h"

namespace tovrin {
namespace {

using testing::TempDir;

TEST(LineFileLinux, AFifoNobodyReadsIsRefusedAtOnce) {
  TempDir dir;
  const std::string fifo = (dir.path() / "runs.jsonl").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  LineFile file;
  EXPECT_EQ(file.Open(Utf8ToUtf16(fifo), false), LineFile::Opened::kFailed);  // no wait for a reader
}

TEST(LineFileLinux, ALinkOfAnotherUserInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the link to another user";
  TempDir dir;
  const std::filesystem::path shared = dir.path() / "shared";
  ASSERT_TRUE(std::filesystem::create_directory(shared));
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string target = (dir.path() / "root-only").string();
  testing::WriteBytes(dir.path() / "root-only", "secret\n");
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  const std::string link = (shared / "runs.jsonl").string();
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);  // nobody

  LineFile file;
  EXPECT_EQ(file.Open(Utf8ToUtf16(link), false), LineFile::Opened::kFailed);
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 7);  // untouched
}

}  // namespace
}  // namespace tovrin
