// The platform's side of running as a service: the dispatcher that runs
// ServiceMain, the registration of the control handler, and status reports.
// Windows: the service control manager. Linux: the foreground process, with
// SIGTERM and SIGINT as the stop control and systemd told of the state.
#pragma once

#include <cstdint>

namespace tovrin {

inline constexpr wchar_t kServiceKeyName[] = L"halvoScheduler";

// Service states and controls, numbered as the service manager numbers them.
enum ServiceState : uint32_t {
  kServiceStopped = 1,
  kServiceStartPending = 2,
  kServiceStopPending = 3,
  kServiceRunning = 4,
};
inline constexpr uint32_t kControlStop = 1;
inline constexpr uint32_t kControlInterrogate = 4;
inline constexpr uint32_t kControlShutdown = 5;

/// Runs ServiceMain under the platform's service dispatcher and returns when
/// the service has stopped; false when the dispatcher could not start.
bool RunServiceDispatcher();

/// Registers ServiceControlHandler for the service; false on failure.
bool RegisterServiceControlHandler();

/// Reports `state` (check point, wait hint and exit codes 0) to the platform.
void ReportServiceStatus(uint32_t state);

}  // namespace tovrin
