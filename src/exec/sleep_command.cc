/*
 * A false return from WorkerSleep marks the run cut short; errorlevel becomes 0 either way.
 */
#include "exec/sleep_command.h"

#include "exec/worker_sleep.h"

namespace tovrin {

void SleepCommand(TaskContext& context, uintptr_t argument) {
  if (!WorkerSleep(static_cast<uint32_t>(argument), context.cancel)) context.cut_short = true;
  context.errorlevel = 0;
}

}  // namespace tovrin
