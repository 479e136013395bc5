/*
 * Implements File over Win32 handles. An object holds at most one handle, kept as an integer in
 * handle_: the two open methods refuse when it is already filled, and Close empties it. Write,
 * Read, Seek and Truncate share the handle's single file pointer. The handle is not opened in an
 * append mode, so writes land at the end only because OpenForAppend and Truncate leave the pointer
 * there; a Seek before a Write would change where the bytes go.
 */
#include <windows.h>

#include "base/file.h"

#include <iterator>
#include <string>

namespace tovrin {
namespace {

// The result points into `path`, so it may be used only while that text lives unchanged.
const wchar_t* Native(const Text& path) { return reinterpret_cast<const wchar_t*>(path.c_str()); }

// The system's words for `error` in UTF-8, without the final full stop and
// line break, followed by its number, which is what searches find.
std::string SystemErrorText(DWORD error) {
  wchar_t buffer[512];
  // Some system messages hold placeholders such as %1; no arguments are passed for them, so they
  // must be left as they are.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                        buffer[length - 1] == L'.' || buffer[length - 1] == L' ')) {
    --length;
  }
  const std::string number = "error " + std::to_string(error);
  if (length == 0) return number;
  return Utf16ToUtf8(TextView(reinterpret_cast<const char16_t*>(buffer), length)) + " (" + number + ")";
}

}  // namespace

File::~File() { Close(); }

// Sharing only reading makes the open fail while another program has the file open for writing, so
// a half-written file is not read. The Waitable goes unused: nothing here ends the read early.
bool File::ReadAll(const Text& path, std::string* bytes, Waitable*, std::string* why) {
  // A folder cannot be opened as a file; the system would only say that
  // access is denied.
  const DWORD attributes = GetFileAttributesW(Native(path));
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (why != nullptr) *why = "a folder, not a file";
    return false;
  }
  HANDLE file = CreateFileW(Native(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (why != nullptr) *why = SystemErrorText(GetLastError());
    return false;
  }
  const DWORD size = GetFileSize(file, nullptr);
  bool ok = size != INVALID_FILE_SIZE;
  if (ok) {
    bytes->assign(size, '\0');
    DWORD read = 0;
    ok = ReadFile(file, bytes->data(), size, &read, nullptr) != 0;
    // Cut to what was really read, which can be less than the size asked for earlier; empty after
    // a failure.
    bytes->resize(ok ? read : 0);
  }
  // Fetched before CloseHandle, which may set an error code of its own.
  if (!ok && why != nullptr) *why = SystemErrorText(GetLastError());
  CloseHandle(file);
  return ok;
}

File::AppendOpen File::OpenForAppend(const Text& path, std::string* why) {
  if (IsOpen()) return AppendOpen::kFailed;
  // Without FILE_SHARE_DELETE, other programs can neither rename nor delete the file while it is
  // open here. A reader must itself share writing, as OpenToRead does, or its open fails.
  HANDLE file = CreateFileW(Native(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (why != nullptr) *why = "error " + std::to_string(GetLastError());
    return AppendOpen::kFailed;
  }
  // OPEN_ALWAYS succeeds in both cases and tells them apart only by this code, so it must be read
  // before another system call replaces it.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  // A new handle's pointer is at 0, where a write would overwrite the old content.
  if (existed) SetFilePointer(file, 0, nullptr, FILE_END);
  handle_ = reinterpret_cast<intptr_t>(file);
  return existed ? AppendOpen::kExisted : AppendOpen::kCreated;
}

bool File::Write(const void* data, size_t size, size_t* written, std::string* why) {
  DWORD done = 0;
  const bool ok = IsOpen() && WriteFile(reinterpret_cast<HANDLE>(handle_), data,
                                        static_cast<DWORD>(size), &done, nullptr) != 0 &&
                  done == size;
  if (written != nullptr) *written = done;
  if (!ok && why != nullptr) *why = "error " + std::to_string(IsOpen() ? GetLastError() : ERROR_INVALID_HANDLE);
  return ok;
}

bool File::Close() {
  if (!IsOpen()) return false;
  const bool ok = CloseHandle(reinterpret_cast<HANDLE>(handle_)) != 0;
  // Emptied even when CloseHandle failed, so that the destructor does not close the same handle
  // value again.
  handle_ = kNoHandle;
  return ok;
}

File::ReadOpen File::OpenToRead(const Text& path, std::string* why) {
  if (IsOpen()) return ReadOpen::kFailed;
  // Shared with the writer, and with the rename that rotates a file.
  HANDLE file = CreateFileW(Native(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (why != nullptr) *why = "error " + std::to_string(error);
    // A missing folder on the way counts as a missing file too.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadOpen::kMissing : ReadOpen::kFailed;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    if (why != nullptr) *why = "not a regular file";
    return ReadOpen::kRefused;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  return ReadOpen::kOpened;
}

bool File::Read(void* data, size_t size, size_t* got) {
  DWORD n = 0;
  // At the end of a file ReadFile succeeds with 0 bytes, which is how the caller tells the end
  // from a failure.
  const bool ok = ReadFile(reinterpret_cast<HANDLE>(handle_), data, static_cast<DWORD>(size), &n, nullptr) != 0;
  *got = ok ? n : 0;
  return ok;
}

bool File::Seek(uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), to, nullptr, FILE_BEGIN) != 0;
}

int64_t File::RegularSize() const {
  if (!IsOpen() || GetFileType(reinterpret_cast<HANDLE>(handle_)) != FILE_TYPE_DISK) return -1;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &size)) return -1;
  return size.QuadPart;
}

// SetEndOfFile cuts at the file pointer, hence the Seek first.
bool File::Truncate(uint64_t size) {
  // Writes go to the end, where the pointer is put back afterwards.
  if (!Seek(size) || !SetEndOfFile(reinterpret_cast<HANDLE>(handle_))) return false;
  return SetFilePointer(reinterpret_cast<HANDLE>(handle_), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER;
}

bool File::Replace(const Text& from, const Text& to) {
  // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails.
  return MoveFileExW(Native(from), Native(to), MOVEFILE_REPLACE_EXISTING) != 0;
}

// Windows folders are created by the installer; nothing to make here.
bool File::MakeParentFolder(const Text&) { return true; }

// A folder the service makes for itself, inside one the installer made.
bool File::MakeFolder(const Text& folder) {
  return CreateDirectoryW(Native(folder), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool File::Remove(const Text& path) { return DeleteFileW(Native(path)) != 0; }

}  // namespace tovrin
