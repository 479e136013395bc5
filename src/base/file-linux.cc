#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file.h"

namespace tovrin {

File::~File() { Close(); }

bool File::ReadAll(const Text& path, std::string* bytes) {
  const int fd = open(Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    bytes->assign(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bytes->resize(done);
  }
  close(fd);
  return ok;
}

File::AppendOpen File::OpenForAppend(const Text& path) {
  if (IsOpen()) return AppendOpen::kFailed;
  const std::string name = Utf16ToUtf8(path);
  AppendOpen outcome = AppendOpen::kCreated;
  int fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    outcome = AppendOpen::kExisted;
    fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  }
  if (fd < 0) return AppendOpen::kFailed;
  // One writer at a time, as the Windows share mode grants; a terminal or a
  // pipe given as the log cannot be locked and needs no lock.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return AppendOpen::kFailed;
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
