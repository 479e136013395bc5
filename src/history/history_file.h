// The run history's file on disk: appended to by the service one whole line
// at a time, rotated once when it grows past its limit, and read whole by the
// verbs while the service may be writing it.
#pragma once

#include <cstdint>
#include <string>

#include "base/text.h"

namespace tovrin {

class HistoryFile {
 public:
  enum class Read { kRead, kMissing, kFailed };

  HistoryFile() = default;
  ~HistoryFile();
  HistoryFile(const HistoryFile&) = delete;
  HistoryFile& operator=(const HistoryFile&) = delete;

  /// Opens `path` for appending, creating it (not readable by others) and,
  /// on Linux, its missing parent folder; false when it cannot be had.
  bool Open(const Text& path);

  /// The file's size when opened plus every byte appended since.
  uint64_t size() const { return size_; }

  /// Writes `line` at the end in one call. False when it failed; on Linux a
  /// write cut short by a full disk is taken back, so no half line stays.
  bool Append(const std::string& line);

  void Close();
  bool IsOpen() const { return handle_ != kNoHandle; }

  /// Renames `from` to `to`, replacing `to`; false when it failed.
  static bool Replace(const Text& from, const Text& to);

  /// Reads the whole file at `path` into `bytes`, sharing it with a writer.
  static Read ReadAll(const Text& path, std::string* bytes);

 private:
  static constexpr intptr_t kNoHandle = -1;
  intptr_t handle_ = kNoHandle;
  uint64_t size_ = 0;
};

}  // namespace tovrin
