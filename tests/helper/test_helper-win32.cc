/*
 * Waits, starts further helpers and ends the program through the Win32 API; the account, process
 * and input reports are empty strings here, so main writes empty files for them.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <string>

#include "test_helper.h"

namespace tovrin::helper {

#ifdef TOVRIN_HELPER_GUI
// Runs the message loop for the time asked: a windowed program that waits
// for messages is what counts as ready for input.
void Pause(int ms) {
  // Without a window the id passed in is ignored, so the returned one tells this timer's message
  // from others.
  const UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(ms), nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.wParam == timer) break;
    DispatchMessageW(&message);
  }
  KillTimer(nullptr, timer);
}
#else
void Pause(int ms) { Sleep(static_cast<DWORD>(ms)); }
#endif

std::string Identity() { return ""; }

std::string Input() { return ""; }

std::string Process() { return ""; }

void RaiseSignal(int) { ExitProcess(200); }

void Spawn(const std::string& arguments) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  std::wstring line = L"\"" + std::wstring(self, length) + L"\" ";
  // Through unsigned char the byte 0xE9 becomes 0x00E9; sign extension would make it 0xFFE9.
  for (char c : arguments) line += static_cast<wchar_t>(static_cast<unsigned char>(c));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

void BinaryOutput() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace tovrin::helper
