#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file.h"
#include "base/sync.h"

namespace tovrin {

File::~File() { Close(); }

bool File::ReadAll(const Text& path, std::string* bytes, Waitable* give_up) {
  // Not blocking: opening a FIFO would otherwise wait for a writer where
  // nothing, not even a stop of the service, can end the wait.
  const int fd = open(Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bytes->clear();
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) bytes->reserve(static_cast<size_t>(st.st_size));
  // A pipe or FIFO ends when its last writer closes it; until then the wait
  // for data is also a wait for `give_up`. A FIFO that no writer has opened
  // yet is not at its end: it waits for one, as a blocking reader would.
  pollfd fds[2] = {{fd, POLLIN, 0}, {-1, POLLIN, 0}};
  if (give_up != nullptr) fds[1].fd = static_cast<int>(give_up->native_handle());
  bool ok = true;
  char chunk[64 * 1024];
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (fds[0].revents == 0) {  // only `give_up`: the writer is too late
      ok = false;
      break;
    }
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      bytes->append(chunk, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR && errno != EAGAIN) {
      ok = false;  // a folder, or a failing device
      break;
    }
  }
  close(fd);
  if (!ok) bytes->clear();
  return ok;
}

namespace {

// Why an open of the log failed, in words; the FIFO and lock cases say more
// than the system's texts for their codes.
std::string OpenFailure(int error) {
  if (error == ENXIO) return "a FIFO that no process reads";
  if (error == EWOULDBLOCK) return "locked by another writer";
  return strerror(error);
}

}  // namespace

File::AppendOpen File::OpenForAppend(const Text& path, std::string* why) {
  if (IsOpen()) return AppendOpen::kFailed;
  const std::string name = Utf16ToUtf8(path);
  AppendOpen outcome = AppendOpen::kCreated;
  // Not blocking: a FIFO with no reader fails at once instead of holding up
  // the service's start; the writes that follow block as usual.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK;
  int fd = open(name.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
  if (fd < 0 && errno == EEXIST) {
    outcome = AppendOpen::kExisted;
    fd = open(name.c_str(), kFlags);
  }
  const auto fail = [why](int error) {
    if (why != nullptr) *why = OpenFailure(error);
    return AppendOpen::kFailed;
  };
  if (fd < 0) return fail(errno);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // One writer at a time, as the Windows share mode grants; a terminal or a
  // pipe given as the log cannot be locked and needs no lock.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    return fail(error);
  }
  handle_ = fd;
  return outcome;
}

bool File::Write(const void* data, size_t size) {
  if (!IsOpen()) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(static_cast<int>(handle_), p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool File::Close() {
  if (!IsOpen()) return false;
  const bool ok = close(static_cast<int>(handle_)) == 0;
  handle_ = kNoHandle;
  return ok;
}

}  // namespace tovrin
