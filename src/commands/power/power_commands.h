// The commands that act on the computer as a whole: shutdown, reboot,
// suspend, hibernate and lockworkstation. None writes a log line; each
// reports through errorlevel only.
#pragma once

#include <cstdint>

#include "exec/task_context.h"

namespace tovrin {

enum class PowerCall {
  kInitiateSystemShutdown,  // flags: force applications closed, reboot after shutdown
  kSetSystemPowerState,     // flags: suspend (else hibernate), force
};

/// Makes `call` with the two flags while the process holds the shutdown
/// privilege (enabled for this one call, then disabled; the token closed on
/// every path). errorlevel 0 when the call succeeded; left as it was when
/// the token, the privilege or the call failed.
void PowerAction(TaskContext& context, PowerCall call, bool first_flag, bool second_flag);

/// Handlers of `shutdown` and `reboot`: a number other than 0 forces
/// applications to close.
void ShutdownCommand(TaskContext& context, uintptr_t argument);
void RebootCommand(TaskContext& context, uintptr_t argument);
/// Handlers of `suspend` and `hibernate`: 0 (or no number) forces, any other
/// number does not.
void SuspendCommand(TaskContext& context, uintptr_t argument);
void HibernateCommand(TaskContext& context, uintptr_t argument);
/// Handler of `lockworkstation`: errorlevel 0 when the lock was accepted.
void LockWorkstationCommand(TaskContext& context, uintptr_t argument);

}  // namespace tovrin
