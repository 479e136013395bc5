/*
 * Gives each test a folder of its own and reads and writes whole files as raw bytes.
 */
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

#include "base/testing.h"

namespace tovrin::testing {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device random;
  // The random number keeps test processes running side by side apart; the counter separates
  // folders within one process.
  path_ = std::filesystem::temp_directory_path() /
          ("tovrin-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code does not throw for file system errors, which must not escape a
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // If the file cannot be opened, the first iterator already equals the end, giving an empty
  // string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tovrin::testing
