// Runs a task of a configuration text as the service would: read by the
// reader, with the bound command table, on the calling thread.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "config/keywords.h"
#include "exec/task_context.h"

namespace tovrin::testing {

/// Reads `config` (which must log nothing), runs its first task with
/// CommandTable's handlers and returns the log entries the run wrote. The
/// configuration is freed again.
std::vector<Text> RunFirstTask(TextView config);

/// Calls `handler` as the interpreter does (errorlevel 1, result 0) and
/// returns the errorlevel it leaves.
uint32_t RunHandler(CommandHandler handler, uintptr_t argument);

}  // namespace tovrin::testing
