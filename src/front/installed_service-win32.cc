/*
 * Asks the Windows service control manager for the service's state and its registered command
 * line. The two are fetched by separate calls, so one can be filled in while the other keeps its
 * default of not known or unset.
 */
#include <windows.h>

#include <vector>

#include "front/installed_service.h"

namespace tovrin {
namespace {

// A paused service, or one going into or out of a pause, counts as running because its process is
// still there.
ServiceState StateOf(DWORD current) {
  switch (current) {
    case SERVICE_STOPPED: return ServiceState::kStopped;
    case SERVICE_START_PENDING: return ServiceState::kStarting;
    case SERVICE_STOP_PENDING: return ServiceState::kStopping;
    case SERVICE_RUNNING:
    case SERVICE_CONTINUE_PENDING:
    case SERVICE_PAUSE_PENDING:
    case SERVICE_PAUSED: return ServiceState::kRunning;
    default: return ServiceState::kNotKnown;
  }
}

}  // namespace

InstalledService QueryInstalledService() {
  InstalledService service;
  service.source = u"the service control manager";
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (manager == nullptr) return service;
  SC_HANDLE handle = OpenServiceW(manager, L"halvoScheduler", SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
  if (handle == nullptr) {
    // The error is read before CloseServiceHandle can change it. Other failures, such as denied
    // access, leave the state not known.
    if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) service.state = ServiceState::kNotInstalled;
    CloseServiceHandle(manager);
    return service;
  }
  SERVICE_STATUS status{};
  if (QueryServiceStatus(handle, &status)) service.state = StateOf(status.dwCurrentState);
  DWORD needed = 0;
  // Called without a buffer, this fails but stores the size needed for the structure and its
  // strings.
  QueryServiceConfigW(handle, nullptr, 0, &needed);
  if (needed != 0) {
    std::vector<unsigned char> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (QueryServiceConfigW(handle, config, needed, &needed) && config->lpBinaryPathName != nullptr) {
      // lpBinaryPathName points into buffer, so the text is copied out while buffer still lives.
      service.command_line = Text(reinterpret_cast<const char16_t*>(config->lpBinaryPathName));
    }
  }
  CloseServiceHandle(handle);
  CloseServiceHandle(manager);
  return service;
}

}  // namespace tovrin
