// The capability of acting on the power state of the whole computer and
// locking its workstation. One process-wide instance: the platform's, or a
// recording fake that a test installs so that nothing reaches the machine.
// Windows: the process token's shutdown privilege, InitiateSystemShutdownW,
// SetSystemPowerState and USER32's LockWorkStation. Linux: logind over the
// system bus; there the caller's rights are logind's to judge, so the token
// steps succeed without doing anything.
#pragma once

#include <cstdint>

namespace tovrin {

/// An open access token of the service's own process (opaque).
using PowerToken = uintptr_t;
/// The local identifier of the shutdown privilege (opaque).
using PowerPrivilege = uint64_t;

class PowerControl {
 public:
  virtual ~PowerControl() = default;

  /// Opens the process's token with the rights to adjust and query its
  /// privileges; false when it cannot be opened.
  virtual bool OpenToken(PowerToken& token) = 0;
  /// Looks up the shutdown privilege on the local system; false when unknown.
  virtual bool LookupShutdownPrivilege(PowerPrivilege& privilege) = 0;
  /// Enables (or disables) `privilege` in `token`. Returns whether the
  /// platform's last error code is 0 afterwards: the adjustment's own result
  /// does not tell whether the account holds the privilege.
  virtual bool AdjustShutdownPrivilege(PowerToken token, PowerPrivilege privilege, bool enable) = 0;
  /// Closes a token that OpenToken opened.
  virtual void CloseToken(PowerToken token) = 0;

  /// Shuts the local computer down at once with no message (and restarts it
  /// when `reboot_after_shutdown`); true when the request was accepted.
  virtual bool ShutDown(bool force_apps_closed, bool reboot_after_shutdown) = 0;
  /// Suspends (or, with `suspend` false, hibernates) the computer; true when
  /// the request was accepted.
  virtual bool SetPowerState(bool suspend, bool force) = 0;
  /// Locks the workstation; true when the request was accepted.
  virtual bool Lock() = 0;
};

/// Returns the process-wide power capability: the platform's unless a test
/// installed another.
PowerControl& ThePowerControl();

/// Makes `control` (kept by the caller) the process-wide capability; null
/// restores the platform's. Call while no task runs.
void InstallPowerControl(PowerControl* control);

/// Returns the platform's capability (made on first use, lives for the
/// process).
PowerControl& PlatformPowerControl();

}  // namespace tovrin
