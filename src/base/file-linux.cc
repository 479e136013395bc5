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

bool File::ReadAll(const Text& path, std::string* bytes, Waitable* give_up, std::string* why) {
  // Not blocking: opening a FIFO would otherwise wait for a writer where
  // nothing, not even a stop of the service, can end the wait.
  const int fd = open(Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (why != nullptr) *why = strerror(errno);
    return false;
  }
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
      if (why != nullptr) *why = strerror(errno);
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
      if (why != nullptr) *why = errno == EISDIR ? "a folder, not a file" : strerror(errno);
      ok = false;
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

// Another user who owns the folder of a file, or may write to it, can put
// a symbolic link or a FIFO at its path beforehand, to make the service
// write where that user may not, or read what that user wrote, or to hold
// it up; a file that user made and left open to all could be read or
// locked by them. In such a folder only a regular file of the process's
// own user is used (and for reading, one of root, who could change the
// file anyway), and no link is followed. A folder of the process's user or
// of root that no other user may write to is trusted with anything in it:
// a link there (such as /dev/stdout) was put by someone who could write
// the file itself.
bool FolderIsTrusted(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return false;
  if (st.st_uid != geteuid() && st.st_uid != 0) return false;
  if ((st.st_mode & S_IWOTH) != 0) return false;
  return (st.st_mode & S_IWGRP) == 0 || st.st_gid == getegid();
}

std::string Planted(mode_t mode) {
  const char* what = S_ISLNK(mode)    ? "a symbolic link"
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISREG(mode)  ? "another user's file"
                                      : "a special file";
  return std::string(what) + " in a folder that another user owns or may write to";
}

// Whether `st`, found in a folder that is not trusted, may be used: a
// regular file of this process's user, or of root when `root_too`.
bool MayUse(const struct stat& st, bool root_too) {
  return S_ISREG(st.st_mode) && (st.st_uid == geteuid() || (root_too && st.st_uid == 0));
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
  const bool trusted = FolderIsTrusted(FolderOf(name));
  const int no_follow = trusted ? 0 : O_NOFOLLOW;
  // The service's group may read a new file, others may not: the log shows
  // command lines. An existing file keeps its mode.
  int fd = open(name.c_str(), kFlags | no_follow | O_CREAT | O_EXCL, 0640);
  if (fd < 0 && errno == EEXIST) {
    outcome = AppendOpen::kExisted;
    if (!trusted) {
      // Looked at before the open, which could act on a device or a FIFO,
      // and again after it, on what was opened.
      struct stat found;
      if (lstat(name.c_str(), &found) != 0) return fail(OpenFailure(errno));
      if (!MayUse(found, false)) return fail(Planted(found.st_mode));
    }
    fd = open(name.c_str(), kFlags | no_follow);
    if (fd < 0 && errno == ELOOP && !trusted) return fail(Planted(S_IFLNK));
    struct stat opened {};
    if (fd >= 0 && !trusted && (fstat(fd, &opened) != 0 || !MayUse(opened, false))) {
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
  // The lock belongs to the open file description, which a program being
  // started holds too until its exec closes it: released here, it cannot
  // keep this process's next opening of the same file out.
  struct flock unlock {};
  unlock.l_type = F_UNLCK;
  unlock.l_whence = SEEK_SET;
  fcntl(static_cast<int>(handle_), F_OFD_SETLK, &unlock);
  const bool ok = close(static_cast<int>(handle_)) == 0;
  handle_ = kNoHandle;
  return ok;
}

File::ReadOpen File::OpenToRead(const Text& path, std::string* why) {
  if (IsOpen()) return ReadOpen::kFailed;
  const std::string name = Utf16ToUtf8(path);
  const auto refuse = [why](ReadOpen outcome, const std::string& reason) {
    if (why != nullptr) *why = reason;
    return outcome;
  };
  const bool trusted = FolderIsTrusted(FolderOf(name));
  // Not blocking: a FIFO put where the file belongs must not hold up the
  // reader; and not made anyone's terminal.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (trusted ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (errno == ENOENT) return refuse(ReadOpen::kMissing, strerror(errno));
    if (errno == ELOOP && !trusted) return refuse(ReadOpen::kRefused, Planted(S_IFLNK));
    return refuse(ReadOpen::kFailed, strerror(errno));
  }
  struct stat st;
  ReadOpen outcome = ReadOpen::kOpened;
  std::string reason;
  if (fstat(fd, &st) != 0) {
    outcome = ReadOpen::kFailed;
    reason = strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    outcome = ReadOpen::kRefused;
    reason = "not a regular file";
  } else if (!trusted && !MayUse(st, true)) {
    outcome = ReadOpen::kRefused;
    reason = Planted(st.st_mode);
  }
  if (outcome != ReadOpen::kOpened) {
    close(fd);
    return refuse(outcome, reason);
  }
  handle_ = fd;
  return outcome;
}

bool File::Read(void* data, size_t size, size_t* got) {
  *got = 0;
  for (;;) {
    const ssize_t n = read(static_cast<int>(handle_), data, size);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

bool File::Seek(uint64_t offset) {
  return lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

int64_t File::RegularSize() const {
  struct stat st;
  if (!IsOpen() || fstat(static_cast<int>(handle_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool File::Truncate(uint64_t size) { return ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0; }

bool File::Replace(const Text& from, const Text& to) {
  return rename(Utf16ToUtf8(from).c_str(), Utf16ToUtf8(to).c_str()) == 0;
}

namespace {

bool MakeFolderSafely(const std::string& folder, mode_t mode) {
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return true;
  if (errno != ENOENT) return false;
  // Made only inside a folder of this process's own user that no other
  // user may write to, so that nobody else chooses or changes what is in
  // it.
  const std::string parent = FolderOf(folder);
  if (stat(parent.c_str(), &st) != 0 || st.st_uid != geteuid() || (st.st_mode & (S_IWOTH | S_IWGRP)) != 0) {
    return false;
  }
  return mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

}  // namespace

bool File::MakeParentFolder(const Text& path) {
  return MakeFolderSafely(FolderOf(Utf16ToUtf8(path)), 0755);
}

bool File::MakeFolder(const Text& folder) {
  std::string name = Utf16ToUtf8(folder);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return MakeFolderSafely(name, 0750);
}

bool File::Remove(const Text& path) { return unlink(Utf16ToUtf8(path).c_str()) == 0; }


}  // namespace tovrin
