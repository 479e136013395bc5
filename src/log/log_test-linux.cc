// The Linux log's lines: each entry is one line ending in LF, written in one
// write, and appending to a file whose last line has no end ends it first.
// And the log as a root daemon keeps it: readable by its group only, kept
// out only by another writer, never waiting for a reader, not following
// what another user planted at its path, whole lines after a full disk.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/file.h"
#include "base/paths.h"
#include "base/sync.h"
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

// Standard error goes to a file while the object lives.
class StandardErrorToFile {
 public:
  explicit StandardErrorToFile(const std::filesystem::path& file)
      : path_(file), saved_(dup(STDERR_FILENO)) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StandardErrorToFile() { Restore(); }
  /// Gives standard error back and returns what was written to it.
  std::string Restore() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
    return ReadBytes(path_);
  }

 private:
  std::filesystem::path path_;
  int saved_;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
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
    std::string line;  // empty: the text as it is
  } cases[] = {
      {"short", u"Started.", ""},
      {"longer than one run", Text(600, u'c'), ""},
      {"pair where the runs are cut", Text(230, u'a') + pair + Text(300, u'b'), ""},
      // A "\n" of the configuration is CR LF; in this file lines end in LF.
      {"line break of its own", u"a\r\nb\rc\nd", "a\nb\rc\nd"},
      {"CR LF where the runs are cut", Text(254, u'a') + u"\r\nb\r", std::string(254, 'a') + "\nb\r"},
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
      const std::string line = c.line.empty() ? Utf16ToUtf8(c.text) : c.line;
      ASSERT_EQ(added.size(), 22 + line.size() + 1) << c.name;
      EXPECT_EQ(added.substr(19, 3), " - ") << c.name;
      EXPECT_EQ(added.substr(22), line + "\n") << c.name;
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

TEST_F(LinuxLogTest, ANewLogIsForItsGroupOnlyAndAnOldOneKeepsItsMode) {
  const std::string path = (dir_.path() / "halvo.log").string();
  const mode_t mask = umask(0);  // what the service is given may take nothing away
  OpenLog();
  umask(mask);
  ASSERT_TRUE(IsLogOpen());
  CloseLog();
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "entries show command lines";

  ASSERT_EQ(chmod(path.c_str(), 0604), 0);
  OpenLog();
  LogWriter({u"x"});
  CloseLog();
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// Whoever may only read the log can lock it in every way a reader can, and
// the service still writes; another writer's lock keeps it out.
TEST_F(LinuxLogTest, OnlyAnotherWriterKeepsTheLogOut) {
  const std::string path = (dir_.path() / "halvo.log").string();
  WriteBytes(dir_.path() / "halvo.log", "");
  enum class Hold { kFlock, kReadLock, kProcessReadLock, kWriteLock };
  const struct {
    const char* name;
    Hold hold;
    bool opens;
  } cases[] = {
      {"a reader's flock", Hold::kFlock, true},
      {"a reader's read lock", Hold::kReadLock, true},
      {"a reader's lockf-style read lock", Hold::kProcessReadLock, true},
      {"another writer's write lock", Hold::kWriteLock, false},
  };
  for (const auto& c : cases) {
    const int fd = open(path.c_str(), (c.hold == Hold::kWriteLock ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = c.hold == Hold::kWriteLock ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    switch (c.hold) {
      case Hold::kFlock: ASSERT_EQ(::flock(fd, LOCK_EX), 0); break;
      case Hold::kProcessReadLock: ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0); break;
      default: ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0); break;
    }
    StandardErrorToFile err(dir_.path() / "stderr");
    OpenLog();
    EXPECT_EQ(IsLogOpen(), c.opens) << c.name;
    LogWriter({Utf8ToUtf16(c.name)});
    CloseLog();
    close(fd);
    EXPECT_EQ(Contents().find(c.name) != std::string::npos, c.opens) << c.name;
    if (!c.opens) {
      EXPECT_EQ(err.Restore(), "halvo: can't open log file '" + path + "': locked by another writer\n");
    }
  }
  // A second service on the same file is such a writer.
  OpenLog();
  ASSERT_TRUE(IsLogOpen());
  File second;
  std::string why;
  EXPECT_EQ(second.OpenForAppend(Utf8ToUtf16(path), &why), File::AppendOpen::kFailed);
  EXPECT_EQ(why, "locked by another writer");
}

// A FIFO (or a pipe given as /dev/stdout) whose reader stops reading fills
// up; a write must then fail rather than wait, for the writer holds the log
// that every other thread, and the stop, waits for.
TEST_F(LinuxLogTest, APipeWhoseReaderStopsReadingDropsEntriesInsteadOfWaiting) {
  const std::string fifo = (dir_.path() / "log.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  LogPath = Utf8ToUtf16(fifo);
  StandardErrorToFile err(dir_.path() / "stderr");
  OpenLog();
  ASSERT_TRUE(IsLogOpen());
  const Text body(200, u'x');
  Event written(Event::Mode::kManualReset, false);
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) LogWriter({body});  // far more than a pipe holds
    written.Set();
  });
  EXPECT_EQ(written.Wait(10'000), WaitResult::kSignaled) << "a write waited for the reader";
  // Read what the pipe holds (and, should a write wait, let it go on).
  std::string got;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = read(reader, chunk, sizeof chunk);
    if (n > 0) {
      got.append(chunk, static_cast<size_t>(n));
    } else if (written.Wait(0) == WaitResult::kSignaled) {
      break;
    } else {
      SleepMs(1);
    }
  }
  writer.join();
  std::vector<std::string> lines = Lines(got);
  EXPECT_LT(lines.size(), 2000u) << "entries that did not fit were dropped";
  for (const std::string& line : lines) {
    ASSERT_EQ(line.substr(19), " - " + Utf16ToUtf8(body)) << "only whole entries";
  }
  LogWriter({u"read again"});
  const ssize_t n = read(reader, chunk, sizeof chunk);
  EXPECT_EQ(std::string(chunk, n > 0 ? static_cast<size_t>(n) : 0).substr(19), " - read again\n");
  CloseLog();
  close(reader);
  const std::string said = err.Restore();
  EXPECT_EQ(Count(said, "halvo: log file '" + fifo + "': entries were dropped: its reader does not keep up\n"), 1u)
      << said;
}

// Where another user may create files (/tmp), or owns the folder, no link
// at the log's path is followed and only a regular file of the service's
// own user is used: another user's file could be read or locked by them.
TEST_F(LinuxLogTest, InAFolderAnotherUserOwnsOrMayWriteToOnlyOwnFilesAreUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t other = nobody->pw_uid;
  enum class Planted { kLink, kFifo, kFile };
  const struct {
    const char* name;
    mode_t folder_mode;
    bool others_folder;  // the folder belongs to the other user
    Planted planted;
    bool others;  // the planted file belongs to the other user
    bool opens;
  } cases[] = {
      {"another user's link, shared folder", 01777, false, Planted::kLink, true, false},
      {"another user's FIFO, shared folder", 01777, false, Planted::kFifo, true, false},
      {"another user's regular file, shared folder", 01777, false, Planted::kFile, true, false},
      {"own regular file, shared folder", 01777, false, Planted::kFile, false, true},
      {"own link, shared folder", 01777, false, Planted::kLink, false, false},
      {"the folder owner's link", 01777, true, Planted::kLink, true, false},
      {"another user's regular file in their folder", 0755, true, Planted::kFile, true, false},
      {"another user's link, folder not sticky", 0777, false, Planted::kLink, true, false},
      {"another user's link, sticky folder only its group may write to", 01775, false, Planted::kLink, true, true},
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::filesystem::path folder = dir_.path() / ("shared" + std::to_string(index));
    const std::filesystem::path target = dir_.path() / ("root-only" + std::to_string(index++));
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    if (c.others_folder) {
      ASSERT_EQ(chown(folder.c_str(), other, static_cast<gid_t>(-1)), 0);
    }
    WriteBytes(target, "secret\n");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    const std::string log = (folder / "halvo.log").string();
    int fifo_reader = -1;
    switch (c.planted) {
      case Planted::kLink: ASSERT_EQ(symlink(target.c_str(), log.c_str()), 0); break;
      case Planted::kFifo:
        ASSERT_EQ(mkfifo(log.c_str(), 0666), 0);
        fifo_reader = open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // an open would succeed
        break;
      case Planted::kFile: WriteBytes(log, "theirs\n"); break;
    }
    if (c.others) {
      ASSERT_EQ(lchown(log.c_str(), other, static_cast<gid_t>(-1)), 0);
    }
    LogPath = Utf8ToUtf16(log);
    StandardErrorToFile err(dir_.path() / "stderr");
    OpenLog();
    EXPECT_EQ(IsLogOpen(), c.opens) << c.name;
    LogWriter({u"entry"});
    CloseLog();
    const std::string said = err.Restore();
    if (fifo_reader >= 0) close(fifo_reader);
    if (c.opens) {
      EXPECT_EQ(said, "") << c.name;
    } else {
      EXPECT_EQ(said.rfind("halvo: can't open log file '" + log + "': ", 0), 0u) << c.name << ": " << said;
      EXPECT_NE(said.find(" in a folder that another user owns or may write to\n"), std::string::npos)
          << c.name << ": " << said;
    }
    if (c.planted == Planted::kLink) {
      EXPECT_EQ(ReadBytes(target) != "secret\n", c.opens) << c.name;
    }
    if (c.planted == Planted::kFile) {
      EXPECT_EQ(ReadBytes(log) != "theirs\n", c.opens) << c.name;
    }
  }
}

// A program being started holds a copy of the log's open file, and with it
// its lock, until its exec: a close and reopen of the log at that moment
// must not find the service's own lock in its way.
TEST_F(LinuxLogTest, AReopenIsNotKeptOutByAProgramBeingStarted) {
  OpenLog();
  ASSERT_TRUE(IsLogOpen());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();  // holds every descriptor until it ends, as before an exec
  if (child == 0) {
    close(ready[1]);
    char c;
    (void)!read(ready[0], &c, 1);
    _exit(0);
  }
  ASSERT_GT(child, 0);
  close(ready[0]);
  StandardErrorToFile err(dir_.path() / "stderr");
  EXPECT_TRUE(WriteAndCloseLog({u"closing"}));
  EXPECT_TRUE(OpenLogAndWrite({u"opened again"}));
  CloseLog();
  close(ready[1]);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(err.Restore(), "");
  EXPECT_NE(Contents().find(" - opened again\n"), std::string::npos) << Contents();
}

// A full disk cuts an entry short: the next entry starts a line of its own,
// and standard error says once that entries were lost.
TEST_F(LinuxLogTest, AnEntryCutShortIsEndedBeforeTheNext) {
  OpenLog();
  // Long enough that the limit below leaves standard error's file room.
  const Text first(200, u'f');
  LogWriter({first});
  const size_t size = Contents().size();
  // A file size limit makes the short write a full disk makes.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  StandardErrorToFile err(dir_.path() / "stderr");
  struct rlimit limit = old_limit;
  limit.rlim_cur = size + 30;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  LogWriter({Text(100, u'c')});  // 30 bytes of it fit
  LogWriter({u"lost"});          // nothing fits
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  LogWriter({u"next"});
  LogWriter({u"and on"});
  CloseLog();
  const std::vector<std::string> lines = Lines(Contents());
  ASSERT_EQ(lines.size(), 4u) << Contents();
  EXPECT_EQ(lines[0].substr(19), " - " + Utf16ToUtf8(first));
  EXPECT_EQ(lines[1].size(), 30u);
  EXPECT_EQ(lines[1].substr(19), " - cccccccc");
  EXPECT_EQ(lines[2].substr(19), " - next");
  EXPECT_EQ(lines[3].substr(19), " - and on");
  const std::string said = err.Restore();
  EXPECT_EQ(Count(said, "halvo: log file '" + Utf16ToUtf8(*LogPath) + "': entries were dropped: File too large\n"), 1u)
      << said;
}

}  // namespace
}  // namespace tovrin
