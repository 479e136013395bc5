// Reading files that are not regular: pipes and FIFOs end when their last
// writer closes them, and a wait for a writer gives up when told to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/file.h"
#include "base/sync.h"
#include "base/testing.h"

namespace tovrin {
namespace {

using tovrin::testing::TempDir;

TEST(FileReadAll, ReadsAPipeAndAFifoToTheEndTheirWriterMakes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = "task t {\n  beep 440,10\n}\n";
  ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fds[1]);
  std::string bytes;
  // What a shell's process substitution hands over.
  EXPECT_TRUE(File::ReadAll(Utf8ToUtf16("/proc/self/fd/" + std::to_string(fds[0])), &bytes));
  EXPECT_EQ(bytes, text);
  close(fds[0]);

  TempDir dir;
  const std::string fifo = (dir.path() / "conf").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big(200'000, 'x');  // more than a pipe holds
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);  // waits for the reader
    for (size_t done = 0; fd >= 0 && done < big.size();) {
      const ssize_t n = write(fd, big.data() + done, big.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (fd >= 0) close(fd);
  });
  EXPECT_TRUE(File::ReadAll(Utf8ToUtf16(fifo), &bytes));
  writer.join();
  EXPECT_EQ(bytes, big);
}

TEST(FileReadAll, AWaitForAFifosWriterEndsWhenGivenUp) {
  TempDir dir;
  const std::string fifo = (dir.path() / "conf").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Event give_up(Event::Mode::kManualReset, false);
  Event read_ended(Event::Mode::kManualReset, false);
  std::thread stopper([&] {
    SleepMs(100);
    give_up.Set();
    // Should the read not end, a writer that comes and goes releases it.
    if (read_ended.Wait(20000) != WaitResult::kSignaled) close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
  });
  const auto begin = std::chrono::steady_clock::now();
  std::string bytes = "old";
  EXPECT_FALSE(File::ReadAll(Utf8ToUtf16(fifo), &bytes, &give_up));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
  read_ended.Set();
  stopper.join();
  EXPECT_TRUE(bytes.empty());
}

TEST(FileReadAll, AFolderIsNoFileToRead) {
  TempDir dir;
  std::string bytes;
  EXPECT_FALSE(File::ReadAll(dir.File(""), &bytes));
}

}  // namespace
}  // namespace tovrin
