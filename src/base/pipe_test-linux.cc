#include "base/pipe.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace tovrin {
namespace {

// The service's read end goes with its process; a program that still
// writes then writes to the drainer, without an error or a signal, until
// it closes its end, and the drainer ends with it.
TEST(PipeLinuxTest, AfterTheHandOverWritesGoOnWithoutTheServicesReadEnd) {
  PipeEnds ends;
  ASSERT_TRUE(MakeOutputPipe(&ends));
  EXPECT_EQ(fcntl(static_cast<int>(ends.read), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_EQ(fcntl(static_cast<int>(ends.write), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  ASSERT_EQ(write(static_cast<int>(ends.write), "abc", 3), 3);
  char got[8];
  EXPECT_EQ(ReadPipe(ends.read, got, sizeof got), 3);
  KeepDrainingAfterExit(&ends.read, 1);
  ClosePipeEnd(ends.read);
  // Far more than a pipe holds: only a reader lets it through.
  const std::string chunk(64 * 1024, 'x');
  sighandler_t before = signal(SIGPIPE, SIG_IGN);  // a failure is EPIPE, not the test's end
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(write(static_cast<int>(ends.write), chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
  }
  signal(SIGPIPE, before);
  ClosePipeEnd(ends.write);
}

TEST(PipeLinuxTest, TheReadEndSeesTheEndOnceEveryWriteEndIsClosed) {
  PipeEnds ends;
  ASSERT_TRUE(MakeOutputPipe(&ends));
  ClosePipeEnd(ends.write);
  char got[8];
  EXPECT_EQ(ReadPipe(ends.read, got, sizeof got), 0);
  ClosePipeEnd(ends.read);
}

}  // namespace
}  // namespace tovrin
