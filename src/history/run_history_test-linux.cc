// The history as another local user, a device given as its path, a file
// changed behind the service's back and a hostile file could have it: none
// of them renames what is not the service's, makes it write or read where
// it should not, or stops it.
#include "history/run_history.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/sync.h"
#include "base/testing.h"
#include "history/history_testing.h"
#include "history/run_history_reader.h"

namespace tovrin {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::TestRecord;
using testing::WriteBytes;

uid_t Nobody() {
  const passwd* nobody = getpwnam("nobody");
  return nobody != nullptr ? nobody->pw_uid : 65534;
}

// A FIFO (as /dev/stdout may be) counts no size and is never renamed: past
// the limit it is still the FIFO, and no NAME.1 is made.
TEST(RunHistoryLinuxTest, APipeIsNeverRotated) {
  TempDir dir;
  const std::string fifo = (dir.path() / "runs.jsonl").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::atomic<bool> done{false};
  std::atomic<size_t> drained{0};
  std::thread drain([&] {
    char chunk[64 * 1024];
    for (;;) {
      const ssize_t n = read(reader, chunk, sizeof chunk);
      if (n > 0) {
        drained += static_cast<size_t>(n);
      } else if (done) {
        return;
      } else {
        usleep(200);
      }
    }
  });
  OpenRunHistory(Utf8ToUtf16(fifo));
  const std::string long_name(2000, 'x');
  const size_t line = EncodeRunRecord(TestRecord(0, long_name)).size();
  bool paced = true;
  for (size_t i = 0; i < 2 * kRunHistoryLimit / line + 10; ++i) {
    // Paced by the reader: a full pipe would drop records, not write them.
    // Given up at the first long wait: records that went elsewhere (a file
    // put in the FIFO's place) never reach it.
    for (int waits = 0; paced && drained + 32 * 1024 < i * line; ++waits) {
      if (waits == 5000) paced = false;
      usleep(200);
    }
    AppendRunRecord(TestRecord(0, long_name));
  }
  CloseRunHistory();
  done = true;
  drain.join();
  close(reader);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(std::filesystem::exists(fifo + ".1"));
}

// The size that decides a rotation and a take-back is the file's own: cut
// to nothing by another program, a record that a full disk cuts short is
// taken back to where the file really ended, not by stretching it with
// NUL bytes to where it once ended.
TEST(RunHistoryLinuxTest, ATakeBackFollowsAFileCutBehindTheServicesBack) {
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  OpenRunHistory(path);
  for (int i = 0; i < 20; ++i) AppendRunRecord(TestRecord(0, "before"));
  ASSERT_EQ(truncate(Utf16ToUtf8(path).c_str(), 0), 0);
  AppendRunRecord(TestRecord(0, "first"));
  const size_t size = ReadBytes(Utf16ToUtf8(path)).size();
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  limit.rlim_cur = size + 30;  // the next record is cut after 30 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  AppendRunRecord(TestRecord(0, "cut"));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  AppendRunRecord(TestRecord(0, "after"));
  CloseRunHistory();
  const std::string bytes = ReadBytes(Utf16ToUtf8(path));
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
  const RunHistoryContents contents = ReadRunHistory(path);
  EXPECT_EQ(contents.skipped, 0u);
  ASSERT_EQ(contents.records.size(), 2u);
  EXPECT_EQ(contents.records[0].task, "first");
  EXPECT_EQ(contents.records[1].task, "after");
}

// A sparse NAME.1 of a terabyte, a file of bare line feeds, a line of many
// megabytes and deeply nested brackets: read streaming, bounded, without a
// reservation by a size that the file gives.
TEST(RunHistoryLinuxTest, AHugeOrHostileHistoryIsReadWithinBounds) {
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  const std::string good = EncodeRunRecord(TestRecord(1, "good"));
  const struct {
    const char* what;
    std::string rotated;  // "" for a sparse terabyte
    size_t records;       // of the good one behind it in NAME
  } cases[] = {
      {"a sparse terabyte", "", 1},
      {"bare line feeds", std::string(6 * 1024 * 1024, '\n'), 1},
      {"one long line", std::string(6 * 1024 * 1024, 'x') + "\n", 1},
      {"nested brackets", std::string(3 * 1024 * 1024, '[') + "\n" + good, 2},
  };
  for (const auto& c : cases) {
    const std::string rotated = Utf16ToUtf8(RotatedHistoryPath(path));
    if (c.rotated.empty()) {
      WriteBytes(rotated, "");
      ASSERT_EQ(truncate(rotated.c_str(), off_t{1} << 40), 0);
    } else {
      WriteBytes(rotated, c.rotated);
    }
    WriteBytes(Utf16ToUtf8(path), good);
    const RunHistoryContents contents = ReadRunHistory(path);
    EXPECT_FALSE(contents.unreadable) << c.what;
    EXPECT_EQ(contents.records.size(), c.records) << c.what;
    EXPECT_EQ(LatestDueByJob(path).size(), 1u) << c.what;
  }
}

// A stop during the read at start ends it: nothing of it is used.
TEST(RunHistoryLinuxTest, TheReadGivesWayToAStop) {
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  WriteBytes(Utf16ToUtf8(path), EncodeRunRecord(TestRecord(1, "good")));
  Event stop(Event::Mode::kManualReset, true);
  const RunHistoryContents contents = ReadRunHistory(path, &stop);
  EXPECT_TRUE(contents.gave_up);
  EXPECT_TRUE(contents.records.empty());
  EXPECT_TRUE(LatestDueByJob(path, &stop).empty());
  EXPECT_EQ(LatestDueByJob(path).size(), 1u);
}

// In a folder that another user owns or may write to, only a regular file
// of the service's own user is written or trusted: another user's link is
// not followed, their file is neither appended to (they could read and
// lock it) nor read for catch-up (a forged record there would run a job,
// or suppress catch-up for good), and no folder is made inside theirs.
TEST(RunHistoryLinuxTest, NobodyElsesFileFolderOrRecordIsUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  const uid_t other = Nobody();
  TempDir dir;
  const std::string target = (dir.path() / "root-only").string();
  const std::string forged = EncodeRunRecord(TestRecord(1, "forged"));
  enum class Planted { kLink, kFile, kRotatedFile };
  const struct {
    const char* name;
    mode_t folder_mode;
    bool others_folder;
    Planted planted;
  } cases[] = {
      {"a link in a folder that another user owns", 0755, true, Planted::kLink},
      {"a link in a shared folder", 01777, false, Planted::kLink},
      {"another user's 0666 file in a shared folder", 01777, false, Planted::kFile},
      {"another user's NAME.1 in a shared folder", 01777, false, Planted::kRotatedFile},
      {"another user's NAME.1 in their folder", 0755, true, Planted::kRotatedFile},
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::filesystem::path folder = dir.path() / ("folder" + std::to_string(index++));
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    if (c.others_folder) {
      ASSERT_EQ(chown(folder.c_str(), other, static_cast<gid_t>(-1)), 0);
    }
    WriteBytes(target, "secret\n");
    const std::string name = (folder / "runs.jsonl").string();
    std::string planted = name;
    switch (c.planted) {
      case Planted::kLink: ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0); break;
      case Planted::kFile: WriteBytes(name, forged); break;
      case Planted::kRotatedFile:
        planted = name + ".1";
        WriteBytes(planted, forged);
        break;
    }
    if (c.planted != Planted::kLink) {
      ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
    }
    ASSERT_EQ(lchown(planted.c_str(), other, static_cast<gid_t>(-1)), 0);
    const Text path = Utf8ToUtf16(name);

    EXPECT_TRUE(LatestDueByJob(path).empty()) << c.name;
    const RunHistoryContents contents = ReadRunHistory(path);
    EXPECT_TRUE(contents.records.empty()) << c.name;
    EXPECT_TRUE(contents.unreadable) << c.name;  // refused, not missing
    OpenRunHistory(path);
    AppendRunRecord(TestRecord(1, "mine"));
    CloseRunHistory();
    EXPECT_EQ(ReadBytes(target), "secret\n") << c.name;
    if (c.planted == Planted::kFile) {
      EXPECT_EQ(ReadBytes(name), forged) << c.name;
    }
  }

  // A missing folder is made only inside a folder of the service's own.
  const std::filesystem::path theirs = dir.path() / "theirs";
  ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
  ASSERT_EQ(chown(theirs.c_str(), other, static_cast<gid_t>(-1)), 0);
  for (const auto& parent : {theirs, dir.path()}) {
    const std::filesystem::path runs = parent / "tovrin" / "runs.jsonl";
    OpenRunHistory(runs.u16string());
    AppendRunRecord(TestRecord(1, "mine"));
    CloseRunHistory();
    EXPECT_EQ(std::filesystem::exists(runs), parent != theirs) << parent;
  }
}

// The outputs are kept as privately as the history: the folder for the
// service's user and group, each file 0640; in an output folder that
// another user may write to, their link or FIFO at an output's name is
// neither followed nor opened, and the run's output is dropped instead.
TEST(RunHistoryLinuxTest, OutputsAreTheServicesOwnAndNobodyElsesPathIsUsed) {
  TempDir dir;
  const mode_t mask = umask(022);
  const Text path = dir.File("runs.jsonl");
  OpenRunHistory(path);
  ASSERT_TRUE(SaveRunOutput("mine.out", "printed\n"));
  const std::filesystem::path folder = dir.path() / "runs.jsonl.d";
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  ASSERT_EQ(stat((folder / "mine.out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(folder / "mine.out"), "printed\n");
  umask(mask);
  if (geteuid() != 0) {
    CloseRunHistory();
    GTEST_SKIP() << "giving files to another user needs root";
  }
  const std::string target = (dir.path() / "root-only").string();
  WriteBytes(target, "secret\n");
  ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
  ASSERT_EQ(symlink(target.c_str(), (folder / "link.out").c_str()), 0);
  ASSERT_EQ(lchown((folder / "link.out").c_str(), Nobody(), static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(mkfifo((folder / "fifo.out").c_str(), 0666), 0);
  ASSERT_EQ(chown((folder / "fifo.out").c_str(), Nobody(), static_cast<gid_t>(-1)), 0);
  // Would hang on a FIFO that nobody reads, were it opened.
  EXPECT_FALSE(SaveRunOutput("link.out", "printed\n"));
  EXPECT_FALSE(SaveRunOutput("fifo.out", "printed\n"));
  CloseRunHistory();
  EXPECT_EQ(ReadBytes(target), "secret\n");
}

}  // namespace
}  // namespace tovrin
