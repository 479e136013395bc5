#include <windows.h>

#include "service/service_host.h"
#include "service/service_main.h"

namespace tovrin {
namespace {

SERVICE_STATUS_HANDLE status_handle = nullptr;

void WINAPI ServiceMainEntry(DWORD, LPWSTR*) { ServiceMain(); }

void WINAPI ControlEntry(DWORD control) { ServiceControlHandler(control); }

}  // namespace

bool RunServiceDispatcher() {
  SERVICE_TABLE_ENTRYW table[2] = {
      {const_cast<LPWSTR>(kServiceKeyName), ServiceMainEntry},
      {nullptr, nullptr},
  };
  return StartServiceCtrlDispatcherW(table) != 0;
}

// The service control manager learns of a failed start from the stopped
// state; the process ends with 0 whatever the dispatcher returned.
void ReportServiceStartFailed(const char*) {}

int ServiceExitCode() { return 0; }

bool RegisterServiceControlHandler() {
  status_handle = RegisterServiceCtrlHandlerW(kServiceKeyName, ControlEntry);
  return status_handle != nullptr;
}

void ReportServiceStatus(uint32_t state) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_PARAMCHANGE;
  // Without a registered handler there is nobody to report to.
  if (status_handle != nullptr) SetServiceStatus(status_handle, &status);
}

}  // namespace tovrin
