#include <windows.h>

#include "base/pipe.h"

namespace tovrin {

bool MakeOutputPipe(PipeEnds* ends) {
  // The write end is made inheritable, so that a program's start can name
  // it in its list of handles to inherit; the service never starts a
  // program that inherits every inheritable handle.
  SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, 64 * 1024)) return false;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  ends->read = reinterpret_cast<intptr_t>(read);
  ends->write = reinterpret_cast<intptr_t>(write);
  return true;
}

int64_t ReadPipe(intptr_t read_end, void* data, size_t size) {
  const DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  for (;;) {
    DWORD got = 0;
    // A write of nothing wakes the read with nothing: not the end.
    if (!ReadFile(reinterpret_cast<HANDLE>(read_end), data, ask, &got, nullptr)) break;
    if (got > 0) return got;
  }
  // Every write end closed: the end of what the programs print.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

void ClosePipeEnd(intptr_t end) {
  if (end != kNoPipeEnd) CloseHandle(reinterpret_cast<HANDLE>(end));
}

void KeepDrainingAfterExit(const intptr_t*, size_t) {}

}  // namespace tovrin
