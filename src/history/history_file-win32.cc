/*
 * Keeps the run history through Win32 file handles: one append-only handle for the writer, and a
 * separate short-lived one for each whole read. Open must succeed before Append does anything;
 * Close resets handle and size, so the object can be opened again. Both opens share reading,
 * writing and deletion, so that neither side shuts the other out.
 */
#include <windows.h>

#include "history/history_file.h"

namespace tovrin {
namespace {

const wchar_t* Native(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace

HistoryFile::~HistoryFile() { Close(); }

bool HistoryFile::Open(const Text& path) {
  // An open file is kept as it is, and the path is not looked at.
  if (IsOpen()) return true;
  // Append-only access makes every write land whole at the end. Readers
  // and the rename of a rotation may share the file while it is open.
  HANDLE file = CreateFileW(Native(path), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // An unknown size does not fail the open; counting then starts from 0.
  if (!GetFileSizeEx(file, &size)) size.QuadPart = 0;
  handle_ = reinterpret_cast<intptr_t>(file);
  size_ = static_cast<uint64_t>(size.QuadPart);
  return true;
}

bool HistoryFile::Append(const std::string& line) {
  if (!IsOpen()) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(reinterpret_cast<HANDLE>(handle_), line.data(), static_cast<DWORD>(line.size()),
                            &written, nullptr);
  // Counted even when the write fell short, because those bytes stay in the file.
  size_ += written;
  return ok && written == line.size();
}

void HistoryFile::Close() {
  if (!IsOpen()) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNoHandle;
  size_ = 0;
}

bool HistoryFile::Replace(const Text& from, const Text& to) {
  return MoveFileExW(Native(from), Native(to), MOVEFILE_REPLACE_EXISTING) != 0;
}

HistoryFile::Read HistoryFile::ReadAll(const Text& path, std::string* bytes) {
  bytes->clear();
  HANDLE file = CreateFileW(Native(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Read::kMissing : Read::kFailed;
  }
  LARGE_INTEGER size;
  // Only a hint for the reservation: the loop reads to the actual end, which may have moved since.
  if (GetFileSizeEx(file, &size)) bytes->reserve(static_cast<size_t>(size.QuadPart));
  char chunk[64 * 1024];
  Read outcome = Read::kRead;
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &n, nullptr)) {
      outcome = Read::kFailed;
      break;
    }
    // A successful read of 0 bytes is the end of the file.
    if (n == 0) break;
    bytes->append(chunk, n);
  }
  CloseHandle(file);
  // The caller gets the whole content or nothing, not the part read before an error.
  if (outcome != Read::kRead) bytes->clear();
  return outcome;
}

}  // namespace tovrin
