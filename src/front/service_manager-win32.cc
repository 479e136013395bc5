#include <windows.h>

#include <cstdio>

#include "front/service_manager.h"

namespace tovrin {
namespace {

constexpr wchar_t kKeyName[] = L"halvoScheduler";
constexpr wchar_t kDisplayName[] = L"halvo";
constexpr wchar_t kCaption[] = L"tovrin";

const wchar_t* Native(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace

bool RegisterService(const Text& command_line) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
  if (manager == nullptr) return false;
  SC_HANDLE service = CreateServiceW(manager, kKeyName, kDisplayName,
                                     GENERIC_EXECUTE | SERVICE_STOP | SERVICE_START,
                                     SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                     SERVICE_ERROR_NORMAL, Native(command_line), nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
  const bool done = service != nullptr;
  if (service != nullptr) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return done;
}

bool UnregisterService() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (manager == nullptr) return false;
  bool done = false;
  SC_HANDLE service = OpenServiceW(manager, kKeyName, DELETE | SERVICE_STOP);
  if (service != nullptr) {
    SERVICE_STATUS status;
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    done = DeleteService(service) != 0;
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return done;
}

void ControlInstalledService(uint32_t access) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (manager == nullptr) return;
  SC_HANDLE service = OpenServiceW(manager, kKeyName, access);
  if (service == nullptr) {
    CloseServiceHandle(manager);
    return;
  }
  SERVICE_STATUS status{};
  bool stop_accepted = false;
  if (access & kServiceStop) {
    stop_accepted = ControlService(service, SERVICE_CONTROL_STOP, &status) != 0;
  }
  if (stop_accepted && (access & kServiceStart)) {
    // The first check uses the status the stop request returned.
    while (status.dwCurrentState != SERVICE_STOPPED) {
      Sleep(1000);
      if (!QueryServiceStatus(service, &status)) break;
    }
  }
  if (access & kServiceStart) StartServiceW(service, 0, nullptr);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

void ShowMessage(TextView text, MessageKind kind) {
  const Text copy(text);
  const UINT flags = MB_SETFOREGROUND | (kind == MessageKind::kFailure ? MB_ICONERROR : MB_ICONINFORMATION);
  // Without a desktop the box cannot be shown; the outcome then goes to the
  // standard error stream so that it is never lost.
  if (MessageBoxW(nullptr, Native(copy), kCaption, flags) <= 0) {
    const std::string bytes = Utf16ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
  }
}

}  // namespace tovrin
