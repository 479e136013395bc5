#include <windows.h>

#include <cwchar>

#include "commands/programs/launcher.h"
#include "exec/worker_sleep.h"

namespace tovrin {
namespace {

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// Waits for the program to end, or for a cut of the run that waits give way
// to; true when it ended. A cut for the stop is not one: a worker still
// waiting when the stop's time-out ends is terminated, and the program runs
// on. A cut that ends the program ends its job object when it has one, and
// so the processes it started, since a service has no gentler way.
bool WaitForProgram(HANDLE process, HANDLE job, const LaunchRequest& request, bool* cut) {
  *cut = false;
  Event* cut_event = request.cancel != nullptr ? request.cancel->WaitEvent() : nullptr;
  if (cut_event != nullptr) {
    HANDLE both[2] = {process, reinterpret_cast<HANDLE>(cut_event->native_handle())};
    for (;;) {
      const DWORD woken = WaitForMultipleObjects(2, both, FALSE, INFINITE);
      if (woken == WAIT_OBJECT_0) return true;
      if (woken != WAIT_OBJECT_0 + 1) return false;
      if (WaitsGiveWayTo(request.cancel->reason())) {
        *cut = true;
        if (CutEndsProgram(request)) {
          if (job == nullptr || !TerminateJobObject(job, 1)) TerminateProcess(process, 1);
        }
        return false;
      }
      break;  // cut for the stop: wait for the program alone
    }
  }
  return WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0;
}

class Win32ProcessLauncher : public ProcessLauncher {
 public:
  LaunchOutcome Launch(const LaunchRequest& request) override {
    const char16_t* command_line = request.command_line;
    const LaunchAccount& account = request.account;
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

    // The request's streams are not lent yet: a program starts with no
    // standard handles, as the service has none.
    STARTUPINFOW startup = {};
    startup.cb = sizeof(STARTUPINFOW);
    PROCESS_INFORMATION process = {};
    BOOL created = FALSE;
    // A program whose cut ends it starts suspended, and goes on once it is
    // in a job object of its own, so that nothing it starts escapes the job.
    // Without a job object it still runs, and a cut ends it alone.
    HANDLE job = request.mode == WaitClose && request.on_cancel == OnCancel::kEndTree
                     ? CreateJobObjectW(nullptr, nullptr)
                     : nullptr;
    const DWORD flags = CREATE_DEFAULT_ERROR_MODE | (job != nullptr ? CREATE_SUSPENDED : 0);
    if (account.user != nullptr) {
      HANDLE token = nullptr;
      if (LogonUserW(Wide(account.user), Wide(account.domain), Wide(account.password), LOGON32_LOGON_INTERACTIVE,
                     LOGON32_PROVIDER_DEFAULT, &token)) {
        created = CreateProcessAsUserW(token, nullptr, copy, nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                                       &startup, &process);
        CloseHandle(token);
      }
    } else {
      created = CreateProcessW(nullptr, copy, nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &process);
    }
    HeapFree(GetProcessHeap(), 0, copy);
    if (!created) {
      if (job != nullptr) CloseHandle(job);
      outcome.status = LaunchStatus::kNotStarted;
      return outcome;
    }
    if (job != nullptr) {
      if (!AssignProcessToJobObject(job, process.hProcess)) {
        CloseHandle(job);
        job = nullptr;
      }
      ResumeThread(process.hThread);
    }

    outcome.status = LaunchStatus::kWaitFailed;
    switch (request.mode) {
      case WaitNone:
        outcome.status = LaunchStatus::kDone;
        break;
      case WaitInputIdle:
        if (WaitForInputIdle(process.hProcess, INFINITE) == 0) outcome.status = LaunchStatus::kDone;
        break;
      case WaitClose: {
        DWORD code = 0;
        bool cut = false;
        if (WaitForProgram(process.hProcess, job, request, &cut)) {
          outcome.status = LaunchStatus::kDone;
          if (GetExitCodeProcess(process.hProcess, &code)) outcome.exit_code = code;
        } else if (cut) {
          outcome.status = LaunchStatus::kCutShort;
        }
        break;
      }
    }
    // Closing the job leaves what still runs in it running.
    if (job != nullptr) CloseHandle(job);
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
