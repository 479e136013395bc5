#include <windows.h>

#include <cwchar>

#include "commands/programs/launcher.h"

namespace tovrin {
namespace {

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

class Win32ProcessLauncher : public ProcessLauncher {
 public:
  LaunchOutcome Launch(const char16_t* command_line, const LaunchAccount& account, WaitMode mode) override {
    LaunchOutcome outcome;
    // Process creation may write into the command line it is given, and the
    // step's text is only lent to the task: it gets a copy.
    const size_t length = std::wcslen(Wide(command_line));
    auto* copy = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, (length + 1) * sizeof(wchar_t)));
    if (copy == nullptr) {
      outcome.status = LaunchStatus::kNoMemory;
      return outcome;
    }
    std::wmemcpy(copy, Wide(command_line), length + 1);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(STARTUPINFOW);
    PROCESS_INFORMATION process = {};
    BOOL created = FALSE;
    if (account.user != nullptr) {
      HANDLE token = nullptr;
      if (LogonUserW(Wide(account.user), Wide(account.domain), Wide(account.password), LOGON32_LOGON_INTERACTIVE,
                     LOGON32_PROVIDER_DEFAULT, &token)) {
        created = CreateProcessAsUserW(token, nullptr, copy, nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                                       nullptr, nullptr, &startup, &process);
        CloseHandle(token);
      }
    } else {
      created = CreateProcessW(nullptr, copy, nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr,
                               &startup, &process);
    }
    HeapFree(GetProcessHeap(), 0, copy);
    if (!created) {
      outcome.status = LaunchStatus::kNotStarted;
      return outcome;
    }

    outcome.status = LaunchStatus::kWaitFailed;
    switch (mode) {
      case WaitNone:
        outcome.status = LaunchStatus::kDone;
        break;
      case WaitInputIdle:
        if (WaitForInputIdle(process.hProcess, INFINITE) == 0) outcome.status = LaunchStatus::kDone;
        break;
      case WaitClose: {
        // Not cut short by the pool's stop: a worker still waiting when the
        // stop's time-out ends is terminated, and the program runs on.
        DWORD code = 0;
        if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0) {
          outcome.status = LaunchStatus::kDone;
          if (GetExitCodeProcess(process.hProcess, &code)) outcome.exit_code = code;
        }
        break;
      }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return outcome;
  }
};

}  // namespace

ProcessLauncher& PlatformProcessLauncher() {
  static Win32ProcessLauncher launcher;
  return launcher;
}

}  // namespace tovrin
