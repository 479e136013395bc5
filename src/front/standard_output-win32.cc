#include <windows.h>

#include "base/text.h"
#include "front/standard_output.h"

namespace tovrin {
namespace {

// A console shows characters, not bytes: it gets the text as UTF-16, so
// that it reads right whatever the console's code page.
bool WriteConsoleText(HANDLE console, std::string_view bytes) {
  const Text text = Utf8ToUtf16(bytes);
  const wchar_t* units = reinterpret_cast<const wchar_t*>(text.data());
  size_t left = text.size();
  while (left != 0) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(left < 16384 ? left : 16384);
    // A pair of surrogates is not split between two writes.
    if (chunk < left && units[chunk - 1] >= 0xD800 && units[chunk - 1] <= 0xDBFF) --chunk;
    if (!WriteConsoleW(console, units, chunk, &written, nullptr) || written == 0) return false;
    units += written;
    left -= written;
  }
  return true;
}

// A file or a pipe gets the bytes unchanged: the output is UTF-8 on every
// platform.
bool WriteAll(DWORD which, std::string_view bytes) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) return WriteConsoleText(handle, bytes);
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
