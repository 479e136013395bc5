// The task commands that work on the log: openlogfile, closelogfile and
// writetolog, whose text is expanded (log/expand_text.h) before it is written.
#pragma once

#include <cstdint>

#include "exec/task_context.h"

namespace tovrin {

/// Handler of `openlogfile`: opens the log unless it is open and writes
/// "Log file opened."; errorlevel 0 when the log is open afterwards.
void OpenLogFileCommand(TaskContext& context, uintptr_t argument);

/// Handler of `closelogfile`: writes "Log file closed." and closes the log;
/// errorlevel 0 when the close succeeded (it fails when the log was not open).
void CloseLogFileCommand(TaskContext& context, uintptr_t argument);

/// Handler of `writetolog`: expands the step's text (zero-ended, owned by the
/// step; 0 for an empty value) with the status the step before left, writes
/// it as one entry and succeeds; with no text it writes nothing and fails.
/// Result is 0 afterwards.
void WriteToLogCommand(TaskContext& context, uintptr_t argument);

}  // namespace tovrin
