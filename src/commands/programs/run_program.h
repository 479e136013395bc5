// The three commands that start a program from a task: runapp,
// runappandwaitforinputidle and runappandwaitforclose. They differ only in
// what they wait for.
#pragma once

#include <cstdint>

#include "commands/programs/launcher.h"
#include "exec/task_context.h"

namespace tovrin {

/// Starts `command_line` under the context's appuser (or the service's own
/// account), waits as `mode` says and reports in errorlevel and result: 0
/// once started and waited for, with the exit code in result after
/// WaitClose. A program that cannot be started logs "can't execute " with
/// the command line; the password is never written anywhere. No command
/// line (an empty value) does nothing. Entered with errorlevel 1, result 0.
void RunProgram(TaskContext& context, const char16_t* command_line, WaitMode mode);

/// Handlers of runapp, runappandwaitforinputidle, runappandwaitforclose:
/// `argument` is the step's command line (0 when the value was empty).
void RunAppCommand(TaskContext& context, uintptr_t argument);
void RunAppAndWaitForInputIdleCommand(TaskContext& context, uintptr_t argument);
void RunAppAndWaitForCloseCommand(TaskContext& context, uintptr_t argument);

}  // namespace tovrin
