// The sleep command: suspends the running task for a number of milliseconds.
#pragma once

#include <cstdint>

#include "exec/task_context.h"

namespace tovrin {

/// Handler of `sleep`: waits `argument` milliseconds, taken as unsigned
/// (4294967295 waits without end), then succeeds (errorlevel 0).
void SleepCommand(TaskContext& context, uintptr_t argument);

}  // namespace tovrin
