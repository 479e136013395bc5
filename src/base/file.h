// A file opened by the system: the configuration (read whole), the log and
// the run history (appended to while other programs may only read them, and
// read back in parts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text.h"

namespace tovrin {

class Waitable;

class File {
 public:
  enum class AppendOpen { kFailed, kCreated, kExisted };
  enum class ReadOpen { kOpened, kMissing, kRefused, kFailed };

  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  /// Reads the file at `path` to its end into `bytes`: a regular file, or a
  /// pipe whose writers have closed it. False when it cannot be opened or
  /// read, with the reason in `*why` (if given: "a folder, not a file", or
  /// the system's words), or when `give_up` (may be null) is set while the
  /// read waits for a writer (no reason then).
  static bool ReadAll(const Text& path, std::string* bytes, Waitable* give_up = nullptr, std::string* why = nullptr);

  /// Opens `path` for writing at its end, creating it when missing; other
  /// processes may read it but not write it while it is open. Linux: a new
  /// file gets mode 0640 (less what the umask takes); a write to a pipe,
  /// FIFO or terminal never waits (what does not fit fails); in a folder
  /// that another user owns or may write to, no symbolic link is followed
  /// and only a regular file of the process's own user is used. On failure
  /// `why` (may be null) gets the reason in words.
  AppendOpen OpenForAppend(const Text& path, std::string* why = nullptr);

  /// Opens the regular file at `path` for reading, sharing it with a writer
  /// and never waiting. Linux: in a folder that another user owns or may
  /// write to, no symbolic link is followed and only a file of the
  /// process's own user or of root is opened (kRefused, with `why`).
  ReadOpen OpenToRead(const Text& path, std::string* why = nullptr);

  /// Reads at most `size` bytes at the file position into `data`; `*got`
  /// is 0 at the end. False when the read failed.
  bool Read(void* data, size_t size, size_t* got);

  /// Moves the file position to `offset` from the start.
  bool Seek(uint64_t offset);

  /// The size of the open file, or -1 when it is not a regular file (a
  /// pipe, FIFO or device has none to go by) or cannot be had.
  int64_t RegularSize() const;

  /// Cuts the open regular file to `size` bytes.
  bool Truncate(uint64_t size);

  /// Renames `from` to `to`, replacing `to`; false when it failed.
  static bool Replace(const Text& from, const Text& to);

  /// Makes the missing folder that holds `path`, when that is safe (Linux:
  /// only inside a folder of the process's own user that nobody else may
  /// write to); true when the folder is there afterwards.
  static bool MakeParentFolder(const Text& path);

  /// Makes the folder `folder` when it is missing, as MakeParentFolder does
  /// for its parent, but for its user and group alone (Linux: 0750); true
  /// when it is there afterwards.
  static bool MakeFolder(const Text& folder);

  /// Deletes the file at `path`; false when it could not (or was not there).
  static bool Remove(const Text& path);

  /// Writes `size` bytes at the end of the file; false when not all of them
  /// were written. `written` (may be null) gets how many were, `why` (may
  /// be null) the reason in words when not all.
  bool Write(const void* data, size_t size, size_t* written = nullptr, std::string* why = nullptr);

  /// Closes the file; false when nothing was open or the platform failed.
  bool Close();

  bool IsOpen() const { return handle_ != kNoHandle; }

  /// The platform's handle of the open file (Linux: its descriptor).
  intptr_t native_handle() const { return handle_; }

  /// Gives up the open file without closing it: the caller owns the
  /// returned handle from now on. Nothing is open afterwards.
  intptr_t Release() {
    const intptr_t handle = handle_;
    handle_ = kNoHandle;
    return handle;
  }

 private:
  static constexpr intptr_t kNoHandle = -1;
  intptr_t handle_ = kNoHandle;
};

}  // namespace tovrin
