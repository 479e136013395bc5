// A file opened by the system: the configuration (read whole) and the log
// (appended to while other programs may only read it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text.h"

namespace tovrin {

class File {
 public:
  enum class AppendOpen { kFailed, kCreated, kExisted };

  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  /// Reads the whole file at `path` into `bytes`; false when it cannot be
  /// opened, sized or read.
  static bool ReadAll(const Text& path, std::string* bytes);

  /// Opens `path` for writing at its end, creating it when missing; other
  /// processes may read it but not write it while it is open.
  AppendOpen OpenForAppend(const Text& path);

  /// Writes `size` bytes at the end of the file in one call; false on failure.
  bool Write(const void* data, size_t size);

  /// Closes the file; false when nothing was open or the platform failed.
  bool Close();

  bool IsOpen() const { return handle_ != kNoHandle; }

 private:
  static constexpr intptr_t kNoHandle = -1;
  intptr_t handle_ = kNoHandle;
};

}  // namespace tovrin
