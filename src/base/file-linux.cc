#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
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

// The folder that holds the file `name` names.
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// In a folder that every user may write to and whose sticky bit keeps each
// user's entries to that user (such as /tmp), another user can put a
// symbolic link or a FIFO at the log's path before the service starts, to
// make it write where that user may not, or to hold it up. Such a file is
// used only when it belongs to the service's user or to the folder's
// owner, who could replace the log anyway. A regular file of another user
// is that user's own file and is appended to.
struct LogFolder {
  bool shared = false;  // writable by all and sticky
  uid_t owner = 0;

  bool Trusts(uid_t uid) const { return !shared || uid == geteuid() || uid == owner; }
};

LogFolder FolderOfLog(const std::string& name) {
  LogFolder folder;
  struct stat st;
  if (stat(FolderOf(name).c_str(), &st) == 0 && (st.st_mode & S_ISVTX) != 0 &&
      (st.st_mode & S_IWOTH) != 0) {
    folder.shared = true;
    folder.owner = st.st_uid;
  }
  return folder;
}

std::string Planted(mode_t mode) {
  const char* what = S_ISLNK(mode)    ? "symbolic link"
                     : S_ISFIFO(mode) ? "FIFO"
                                      : "special file";
  return std::string("another user's ") + what + " in a folder that all users may write to";
}

// One writer at a time, as the Windows share mode grants. The lock is a
// write lock of the open file description: taking it needs write access,
// so a program that may only read the log cannot take it first (as it can
// a flock). A reader can still hold a read lock, which keeps every write
// lock out without being a writer itself; the log is then used without the
// lock. False, with `error`, only when another writer holds it.
bool LockAgainstOtherWriters(int fd, int* error) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;  // the whole file, however long it grows
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EAGAIN && errno != EACCES) {
      *error = errno;
      return false;
    }
    struct flock held {};
    held.l_type = F_WRLCK;
    held.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_GETLK, &held) != 0) {
      *error = errno;
      return false;
    }
    if (held.l_type == F_WRLCK) {
      *error = EWOULDBLOCK;
      return false;
    }
    if (held.l_type == F_RDLCK) return true;
    // Released since: try again.
  }
  return true;
}

}  // namespace

File::AppendOpen File::OpenForAppend(const Text& path, std::string* why) {
  if (IsOpen()) return AppendOpen::kFailed;
  const std::string name = Utf16ToUtf8(path);
  const auto fail = [why](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return AppendOpen::kFailed;
  };
  // Not blocking, and it stays so: a FIFO with no reader fails at once
  // instead of holding up the service's start, and a write to a pipe,
  // FIFO or terminal whose reader stops reading fails where it would wait,
  // so that no writer holds the log, and with it the service, for ever.
  // Regular files ignore the flag.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK;
  AppendOpen outcome = AppendOpen::kCreated;
  // The service's group may read a new log, others may not: its entries
  // show command lines. An existing file keeps its mode.
  int fd = open(name.c_str(), kFlags | O_CREAT | O_EXCL, 0640);
  if (fd < 0 && errno == EEXIST) {
    outcome = AppendOpen::kExisted;
    const LogFolder folder = FolderOfLog(name);
    int no_follow = 0;
    if (folder.shared) {
      struct stat found;
      if (lstat(name.c_str(), &found) != 0) return fail(OpenFailure(errno));
      if (!S_ISREG(found.st_mode) && !folder.Trusts(found.st_uid)) return fail(Planted(found.st_mode));
      // A trusted link cannot be replaced by another user (the sticky
      // bit); anything else might be by the time it is opened.
      if (!S_ISLNK(found.st_mode)) no_follow = O_NOFOLLOW;
    }
    fd = open(name.c_str(), kFlags | no_follow);
    if (fd < 0 && errno == ELOOP && no_follow != 0) return fail(Planted(S_IFLNK));
    struct stat opened;
    if (fd >= 0 && no_follow != 0 && fstat(fd, &opened) == 0 && !S_ISREG(opened.st_mode) &&
        !folder.Trusts(opened.st_uid)) {
      close(fd);
      return fail(Planted(opened.st_mode));
    }
  }
  if (fd < 0) return fail(OpenFailure(errno));
  // A terminal or a pipe given as the log cannot be locked and needs no lock.
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !LockAgainstOtherWriters(fd, &error)) {
    close(fd);
    return fail(OpenFailure(error));
  }
  handle_ = fd;
  return outcome;
}

bool File::Write(const void* data, size_t size, size_t* written, std::string* why) {
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  int error = IsOpen() ? 0 : EBADF;
  while (error == 0 && done < size) {
    const ssize_t n = write(static_cast<int>(handle_), p + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      error = errno;
    } else if (n == 0) {
      error = ENOSPC;
    }
  }
  if (written != nullptr) *written = done;
  if (error != 0 && why != nullptr) {
    // A pipe or terminal whose reader does not read fast enough is full.
    *why = error == EAGAIN ? "its reader does not keep up" : strerror(error);
  }
  return error == 0;
}

bool File::Close() {
  if (!IsOpen()) return false;
  const bool ok = close(static_cast<int>(handle_)) == 0;
  handle_ = kNoHandle;
  return ok;
}

}  // namespace tovrin
