#include <windows.h>

#include "base/file.h"

namespace tovrin {
namespace {

const wchar_t* Native(const Text& path) { return reinterpret_cast<const wchar_t*>(path.c_str()); }

}  // namespace

File::~File() { Close(); }

bool File::ReadAll(const Text& path, std::string* bytes, Waitable*) {
  HANDLE file = CreateFileW(Native(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  bool ok = size != INVALID_FILE_SIZE;
  if (ok) {
    bytes->assign(size, '\0');
    DWORD read = 0;
    ok = ReadFile(file, bytes->data(), size, &read, nullptr) != 0;
    bytes->resize(ok ? read : 0);
  }
  CloseHandle(file);
  return ok;
}

File::AppendOpen File::OpenForAppend(const Text& path, std::string* why) {
  if (IsOpen()) return AppendOpen::kFailed;
  HANDLE file = CreateFileW(Native(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (why != nullptr) *why = "error " + std::to_string(GetLastError());
    return AppendOpen::kFailed;
  }
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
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
  handle_ = kNoHandle;
  return ok;
}

}  // namespace tovrin
