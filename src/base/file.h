// A file opened by the system: the configuration (read whole) and the log
// (appended to while other programs may only read it).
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

  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  /// Reads the file at `path` to its end into `bytes`: a regular file, or a
  /// pipe whose writers have closed it. False when it cannot be opened or
  /// read, or when `give_up` (may be null) is set while the read waits for
  /// a writer.
  static bool ReadAll(const Text& path, std::string* bytes, Waitable* give_up = nullptr);

  /// Opens `path` for writing at its end, creating it when missing; other
  /// processes may read it but not write it while it is open. Linux: a new
  /// file gets mode 0640 (less what the umask takes); a write to a pipe,
  /// FIFO or terminal never waits (what does not fit fails); in a folder
  /// that all may write to and that is sticky, a symbolic link or a file
  /// that is not a regular one is refused unless it belongs to the process's
  /// user or the folder's owner. On failure `why` (may be null) gets the
  /// reason in words.
  AppendOpen OpenForAppend(const Text& path, std::string* why = nullptr);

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
