#include "commands/programs/run_program.h"

#include "exec/run_output.h"
#include "exec/run_variables.h"
#include "log/log.h"

namespace tovrin {

void RunProgram(TaskContext& context, const char16_t* command_line, WaitMode mode) {
  if (command_line == nullptr || command_line[0] == u'\0') return;
  LaunchRequest request;
  request.command_line = command_line;
  request.account = {context.appuser, context.appdomain, context.apppassword};
  request.mode = mode;
  request.cancel = context.cancel;
  if (context.variables != nullptr) request.variables = &context.variables->Entries();
  // A program the run waits for is the run's: a time limit or a newer run
  // that ends the run ends it too. One not waited for is meant to outlive
  // its task.
  if (mode == WaitClose) request.on_cancel = OnCancel::kEndTree;
  // Both streams into the run's output, in the order written; standard
  // input stays the service's.
  const intptr_t output = context.output != nullptr ? context.output->Lend() : kInheritStream;
  request.streams.output = output;
  request.streams.error = output;
  const LaunchOutcome outcome = TheProcessLauncher().Launch(request);
  if (output != kInheritStream) context.output->Return();
  switch (outcome.status) {
    case LaunchStatus::kNoMemory:
    case LaunchStatus::kWaitFailed:
      return;
    case LaunchStatus::kNotStarted:
      // Only the command line: whichever step failed, and whatever the
      // platform said, the account's password stays out of the log.
      LogWriter({u"can't execute ", command_line, u". "});
      return;
    case LaunchStatus::kCutShort:
      context.cut_short = true;
      return;
    case LaunchStatus::kDone:
      context.errorlevel = 0;
      if (mode == WaitClose) context.result = outcome.exit_code;
      return;
  }
}

void RunAppCommand(TaskContext& context, uintptr_t argument) {
  RunProgram(context, reinterpret_cast<const char16_t*>(argument), WaitNone);
}

void RunAppAndWaitForInputIdleCommand(TaskContext& context, uintptr_t argument) {
  RunProgram(context, reinterpret_cast<const char16_t*>(argument), WaitInputIdle);
}

void RunAppAndWaitForCloseCommand(TaskContext& context, uintptr_t argument) {
  RunProgram(context, reinterpret_cast<const char16_t*>(argument), WaitClose);
}

}  // namespace tovrin
