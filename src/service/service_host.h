// The platform's side of running as a service: the dispatcher that runs
// ServiceMain, the registration of the control handler, and status reports.
// Windows: the service control manager. Linux: the foreground process, with
// SIGTERM and SIGINT as the stop control, SIGHUP as the reload, and systemd
// told of the state.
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
inline constexpr uint32_t kControlParamChange = 6;  // read the configuration again

/// Runs ServiceMain under the platform's service dispatcher and returns when
/// the service has stopped; false when the dispatcher could not start.
bool RunServiceDispatcher();

/// Says that the service could not start because it could not `what`, with
/// the platform's reason, where the platform has a channel for it (Linux:
/// standard error), and makes ServiceExitCode say the start failed.
void ReportServiceStartFailed(const char* what);

/// The exit code of the "srv" verb once RunServiceDispatcher returned:
/// Windows 0, whatever happened; Linux 0, or 1 when the service could not
/// start, so that a service manager that restarts a failed service acts.
int ServiceExitCode();

/// Registers ServiceControlHandler for the service; false on failure.
bool RegisterServiceControlHandler();

/// Reports `state` (check point, wait hint and exit codes 0) to the platform.
void ReportServiceStatus(uint32_t state);

}  // namespace tovrin
