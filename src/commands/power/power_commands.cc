#include "commands/power/power_commands.h"

#include "commands/power/power.h"

namespace tovrin {
namespace {

// The number of the four power commands, as the configuration wrote it (a
// number left out reads as 0); only whether it is 0 matters.
bool NonZero(uintptr_t argument) { return static_cast<uint32_t>(argument) != 0; }

}  // namespace

void PowerAction(TaskContext& context, PowerCall call, bool first_flag, bool second_flag) {
  PowerControl& power = ThePowerControl();
  PowerToken token = 0;
  if (!power.OpenToken(token)) return;
  PowerPrivilege privilege = 0;
  // When enabling fails the privilege was never enabled: nothing to undo.
  if (!power.LookupShutdownPrivilege(privilege) || !power.AdjustShutdownPrivilege(token, privilege, true)) {
    power.CloseToken(token);
    return;
  }
  const bool accepted = call == PowerCall::kInitiateSystemShutdown
                            ? power.ShutDown(first_flag, second_flag)
                            : power.SetPowerState(first_flag, second_flag);
  context.errorlevel = accepted ? 0 : 1;
  // The token is the whole process's: other tasks must not inherit the
  // privilege from this one.
  power.AdjustShutdownPrivilege(token, privilege, false);
  power.CloseToken(token);
}

void ShutdownCommand(TaskContext& context, uintptr_t argument) {
  PowerAction(context, PowerCall::kInitiateSystemShutdown, NonZero(argument), false);
}

void RebootCommand(TaskContext& context, uintptr_t argument) {
  PowerAction(context, PowerCall::kInitiateSystemShutdown, NonZero(argument), true);
}

void SuspendCommand(TaskContext& context, uintptr_t argument) {
  PowerAction(context, PowerCall::kSetSystemPowerState, true, !NonZero(argument));
}

void HibernateCommand(TaskContext& context, uintptr_t argument) {
  PowerAction(context, PowerCall::kSetSystemPowerState, false, !NonZero(argument));
}

void LockWorkstationCommand(TaskContext& context, uintptr_t) {
  if (ThePowerControl().Lock()) context.errorlevel = 0;
}

}  // namespace tovrin
