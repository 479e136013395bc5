#include <windows.h>

#include "front/standard_output.h"

namespace tovrin {
namespace {

// The bytes go out unchanged, whatever the console's code page: the output
// is UTF-8 on every platform.
bool WriteAll(DWORD which, std::string_view bytes) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool WriteStandardOutput(std::string_view bytes) { return WriteAll(STD_OUTPUT_HANDLE, bytes); }
bool WriteStandardError(std::string_view bytes) { return WriteAll(STD_ERROR_HANDLE, bytes); }

}  // namespace tovrin
