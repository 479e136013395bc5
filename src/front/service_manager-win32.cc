#include <windows.h>

#include <optional>
#include <string>

#include "base/module_path.h"
#include "front/service_manager.h"
#include "front/service_settings.h"
#include "front/standard_output.h"

namespace tovrin {
namespace {

constexpr wchar_t kKeyName[] = L"halvoScheduler";
constexpr wchar_t kDisplayName[] = L"halvo";
constexpr wchar_t kCaption[] = L"tovrin";

const wchar_t* Native(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

bool ServiceKeyExists() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\halvoScheduler", 0,
                    KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

constexpr wchar_t kEventSourceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\halvoScheduler";

// Makes halvo.exe the event log source halvoScheduler, its own message
// table the texts of its events, so that the event viewer shows them whole.
void RegisterEventLogSource() {
  const std::optional<Text> executable = ExecutablePath();
  if (!executable) return;
  HKEY key;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kEventSourceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  RegSetValueExW(key, L"EventMessageFile", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(executable->c_str()),
                 static_cast<DWORD>((executable->size() + 1) * sizeof(char16_t)));
  const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
  RegSetValueExW(key, L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types), sizeof types);
  RegCloseKey(key);
}

}  // namespace

bool RegisterService(const Text& command_line) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
  if (manager == nullptr) return false;
  // Some service managers replace an existing registration instead of
  // refusing it, and may not yet find one just made: installing twice must
  // fail and keep the first registration, so its key is looked for as well.
  SC_HANDLE existing = OpenServiceW(manager, kKeyName, SERVICE_QUERY_STATUS);
  if (existing != nullptr || ServiceKeyExists()) {
    if (existing != nullptr) CloseServiceHandle(existing);
    CloseServiceHandle(manager);
    return false;
  }
  SC_HANDLE service = CreateServiceW(manager, kKeyName, kDisplayName,
                                     GENERIC_EXECUTE | SERVICE_STOP | SERVICE_START | SERVICE_CHANGE_CONFIG,
                                     SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                     SERVICE_ERROR_NORMAL, Native(command_line), nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
  const bool done = service != nullptr;
  // Registered all the same when a manager keeps neither: the service runs
  // without them.
  if (service != nullptr) ApplyServiceSettings(service, PlatformChangeServiceSetting());
  if (service != nullptr) RegisterEventLogSource();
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
    // The source goes with the service; the events it left stay readable
    // only as their strings.
    if (done) RegDeleteKeyW(HKEY_LOCAL_MACHINE, kEventSourceKey);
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

bool ReloadInstalledService(std::string* why) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (manager == nullptr) {
    *why = "the service control manager cannot be opened: error " + std::to_string(GetLastError());
    return false;
  }
  // The parameter-change control needs the pause and continue right.
  SC_HANDLE service = OpenServiceW(manager, kKeyName, SERVICE_PAUSE_CONTINUE);
  bool sent = false;
  if (service == nullptr) {
    *why = "the service is not installed (error " + std::to_string(GetLastError()) + ")";
  } else {
    SERVICE_STATUS status{};
    sent = ControlService(service, SERVICE_CONTROL_PARAMCHANGE, &status) != 0;
    if (!sent) *why = "the service did not take the reload (is it running?): error " + std::to_string(GetLastError());
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return sent;
}

void ShowMessage(TextView text, MessageKind kind) {
  // An administrator at a console (or a script) reads the outcome there at
  // once; the box follows for the desktop, and may not be shown at all where
  // there is none.
  WriteStandardError(Utf16ToUtf8(text) + "\r\n");
  const Text copy(text);
  const UINT flags = MB_SETFOREGROUND | (kind == MessageKind::kFailure ? MB_ICONERROR : MB_ICONINFORMATION);
  MessageBoxW(nullptr, Native(copy), kCaption, flags);
}

}  // namespace tovrin
