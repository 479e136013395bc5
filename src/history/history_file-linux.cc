#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "history/history_file.h"

#include "base/file.h"

namespace tovrin {

HistoryFile::~HistoryFile() { Close(); }

bool HistoryFile::Open(const Text& path) {
  if (IsOpen()) return true;
  // The folder of an installed service's history (/var/lib/tovrin) is made
  // on first use when the package did not make it.
  const std::string name = Utf16ToUtf8(path);
  const size_t slash = name.rfind('/');
  struct stat folder;
  if (slash != std::string::npos && slash != 0 && stat(name.substr(0, slash).c_str(), &folder) != 0 &&
      errno == ENOENT) {
    mkdir(name.substr(0, slash).c_str(), 0755);
  }
  // Opened as the log is: not readable by others when new, never blocking
  // on a pipe, another user's link or FIFO in a shared folder refused, and a
  // second writer kept out.
  File file;
  if (file.OpenForAppend(path) == File::AppendOpen::kFailed) return false;
  struct stat st;
  if (fstat(static_cast<int>(file.native_handle()), &st) != 0) return false;
  handle_ = file.Release();
  size_ = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  return true;
}

bool HistoryFile::Append(const std::string& line) {
  if (!IsOpen()) return false;
  const int fd = static_cast<int>(handle_);
  ssize_t n;
  do {
    n = write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(line.size())) {
    size_ += line.size();
    return true;
  }
  // A full disk took part of the line: the file goes back to where it was,
  // so that the next record starts a line of its own.
  if (n > 0 && ftruncate(fd, static_cast<off_t>(size_)) != 0) {
    size_ += static_cast<uint64_t>(n);
  }
  return false;
}

void HistoryFile::Close() {
  if (!IsOpen()) return;
  close(static_cast<int>(handle_));
  handle_ = kNoHandle;
  size_ = 0;
}

bool HistoryFile::Replace(const Text& from, const Text& to) {
  return rename(Utf16ToUtf8(from).c_str(), Utf16ToUtf8(to).c_str()) == 0;
}

HistoryFile::Read HistoryFile::ReadAll(const Text& path, std::string* bytes) {
  bytes->clear();
  // Not blocking: a FIFO put where the history belongs must not hold up a verb.
  const int fd = open(Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? Read::kMissing : Read::kFailed;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Read::kFailed;
  }
  bytes->reserve(static_cast<size_t>(st.st_size));
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      bytes->append(chunk, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      close(fd);
      bytes->clear();
      return Read::kFailed;
    }
  }
  close(fd);
  return Read::kRead;
}

}  // namespace tovrin
