// Helpers shared by the unit tests.
#pragma once

#include <filesystem>
#include <string>

#include "base/text.h"

namespace tovrin::testing {

/// A fresh folder under the temporary folder, removed with its contents
/// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  /// Returns the path of `name` in the folder, as the system's text.
  Text File(const std::string& name) const { return (path_ / name).u16string(); }

 private:
  std::filesystem::path path_;
};

/// Returns the bytes of a file, or an empty string.
std::string ReadBytes(const std::filesystem::path& path);

/// Writes bytes to a file, replacing it.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tovrin::testing
