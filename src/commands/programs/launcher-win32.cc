#include <windows.h>

#include <cwchar>

#include "commands/programs/account_environment.h"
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

// The start-up record of a program: with the request's standard handles,
// when it has any, and a list that names exactly those as the handles the
// program inherits, so that no other inheritable handle of the service (one
// another thread is lending at the same moment) goes with them.
class StartUp {
 public:
  explicit StartUp(const LaunchStreams& streams) {
    info_.StartupInfo.cb = sizeof(STARTUPINFOW);
    const intptr_t given[3] = {streams.input, streams.output, streams.error};
    for (const intptr_t handle : given) {
      if (handle == kInheritStream) continue;
      bool listed = false;
      for (DWORD i = 0; i < count_; ++i) listed = listed || handles_[i] == reinterpret_cast<HANDLE>(handle);
      if (!listed) handles_[count_++] = reinterpret_cast<HANDLE>(handle);
    }
    if (count_ == 0) return;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    list_ = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, size));
    if (list_ == nullptr || !InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
      Free();
      failed_ = true;
      return;
    }
    initialized_ = true;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_, count_ * sizeof(HANDLE),
                                   nullptr, nullptr)) {
      failed_ = true;
      return;
    }
    info_.StartupInfo.cb = sizeof(STARTUPINFOEXW);
    info_.lpAttributeList = list_;
    info_.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    // A stream not given stays as it was: none.
    auto own = [](intptr_t handle) { return handle == kInheritStream ? nullptr : reinterpret_cast<HANDLE>(handle); };
    info_.StartupInfo.hStdInput = own(streams.input);
    info_.StartupInfo.hStdOutput = own(streams.output);
    info_.StartupInfo.hStdError = own(streams.error);
  }
  ~StartUp() { Free(); }
  StartUp(const StartUp&) = delete;
  StartUp& operator=(const StartUp&) = delete;

  /// False when the list could not be made: nothing may start then.
  bool ok() const { return !failed_; }
  /// Whether handles are passed: the list, and inheritance limited to it.
  bool passes_handles() const { return count_ > 0; }
  DWORD flags() const { return CREATE_DEFAULT_ERROR_MODE | (passes_handles() ? EXTENDED_STARTUPINFO_PRESENT : 0); }
  STARTUPINFOW* info() { return &info_.StartupInfo; }

 private:
  void Free() {
    if (initialized_) DeleteProcThreadAttributeList(list_);
    initialized_ = false;
    if (list_ != nullptr) HeapFree(GetProcessHeap(), 0, list_);
    list_ = nullptr;
  }
  STARTUPINFOEXW info_ = {};
  HANDLE handles_[3] = {};
  DWORD count_ = 0;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool initialized_ = false;
  bool failed_ = false;
};

// The service's environment with the run's variables set in it, as a
// block of zero-ended entries ended by an empty one; empty when there are
// no variables, and the program inherits the service's as it is.
Text EnvironmentBlock(const std::vector<Text>* variables) {
  if (variables == nullptr || variables->empty()) return Text();
  std::vector<Text> environment;
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = strings; *entry != 0; entry += std::wcslen(entry) + 1) {
      environment.emplace_back(reinterpret_cast<const char16_t*>(entry));
    }
    FreeEnvironmentStringsW(strings);
  }
  SetVariables(environment, *variables, true);
  Text block;
  for (const Text& entry : environment) {
    block += entry;
    block.push_back(u'\0');
  }
  block.push_back(u'\0');
  return block;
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

    // Without streams in the request a program starts with no standard
    // handles, as the service has none.
    StartUp startup(request.streams);
    if (!startup.ok()) {
      HeapFree(GetProcessHeap(), 0, copy);
      outcome.status = LaunchStatus::kNotStarted;
      return outcome;
    }
    const BOOL inherit = startup.passes_handles() ? TRUE : FALSE;
    PROCESS_INFORMATION process = {};
    BOOL created = FALSE;
    // A program whose cut ends it starts suspended, and goes on once it is
    // in a job object of its own, so that nothing it starts escapes the job.
    // Without a job object it still runs, and a cut ends it alone.
    HANDLE job = request.mode == WaitClose && request.on_cancel == OnCancel::kEndTree
                     ? CreateJobObjectW(nullptr, nullptr)
                     : nullptr;
    Text environment = EnvironmentBlock(request.variables);
    void* const environment_block = environment.empty() ? nullptr : environment.data();
    const DWORD flags = startup.flags() | (job != nullptr ? CREATE_SUSPENDED : 0) |
                        (environment_block != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0);
    if (account.user != nullptr) {
      HANDLE token = nullptr;
      if (LogonUserW(Wide(account.user), Wide(account.domain), Wide(account.password), LOGON32_LOGON_INTERACTIVE,
                     LOGON32_PROVIDER_DEFAULT, &token)) {
        created = CreateProcessAsUserW(token, nullptr, copy, nullptr, nullptr, inherit, flags, environment_block,
                                       nullptr, startup.info(), &process);
        CloseHandle(token);
      }
    } else {
      created = CreateProcessW(nullptr, copy, nullptr, nullptr, inherit, flags, environment_block, nullptr,
                               startup.info(), &process);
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
