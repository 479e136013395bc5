/*
 * Binds a datagram socket to a path in a temporary folder and plays systemd's part, so
 * NotifySystemd is tested without a service manager.
 */
#include "service/systemd_notify.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "base/testing.h"

namespace tovrin {
namespace {

TEST(NotifySystemd, SendsTheStateToTheNamedSocket) {
  testing::TempDir dir;
  const std::string path = (dir.path() / "notify").string();
  const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  setenv("NOTIFY_SOCKET", path.c_str(), 1);
  EXPECT_TRUE(NotifySystemd("READY=1"));
  char buffer[32] = {};
  // The datagram is queued before sendto returns, so not waiting loses nothing, and a missing one
  // fails the test instead of hanging it.
  EXPECT_EQ(recv(fd, buffer, sizeof buffer, MSG_DONTWAIT), 7);
  EXPECT_EQ(std::string(buffer), "READY=1");

  unsetenv("NOTIFY_SOCKET");
  EXPECT_FALSE(NotifySystemd("STOPPING=1")) << "nothing to tell without a socket";
  close(fd);
}

}  // namespace
}  // namespace tovrin
