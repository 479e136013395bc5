// The notification protocol is one datagram on a Unix socket; speaking it
// here keeps the daemon free of libsystemd and the libraries it pulls in,
// which would be most of its resident memory.
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "service/systemd_notify.h"

namespace tovrin {

bool NotifySystemd(std::string_view state) {
  const char* path = getenv("NOTIFY_SOCKET");
  if (path == nullptr || path[0] == '\0') return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t length = strlen(path);
  // '/' names a file; '@' an abstract socket, whose name begins with a zero.
  if ((path[0] != '/' && path[0] != '@') || length >= sizeof address.sun_path) return false;
  memcpy(address.sun_path, path, length);
  if (path[0] == '@') address.sun_path[0] = '\0';
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  const bool sent = sendto(fd, state.data(), state.size(), MSG_NOSIGNAL,
                           reinterpret_cast<const sockaddr*>(&address), size) ==
                    static_cast<ssize_t>(state.size());
  close(fd);
  return sent;
}

bool SystemdIsRunning() { return access("/run/systemd/system/", F_OK) == 0; }

}  // namespace tovrin
