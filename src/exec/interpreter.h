// The task interpreter: runs one run's task, step by step, on the calling
// worker thread with the run's fresh TaskContext, and gives up between two
// steps once the run is cut off.
#pragma once

#include "config/configuration.h"
#include "config/keywords.h"
#include "exec/run.h"

namespace tovrin {

/// Runs `run`'s task from its first step to its end on the calling thread,
/// writing its start and end lines as its flags say, with the run among the
/// pool's live runs meanwhile. Returns true when the stop cut the run off
/// (its "' terminated" line is written), false after any other end. The task
/// is only read. The run's record is written (FinishRun) once it has ended.
bool RunTask(Run& run);

/// The same for a run of `task` made for the call.
bool RunTask(const Task& task, const RunOrigin& origin = {});

/// Makes command steps index `table` (kKeywordCount rows, kept by the caller)
/// instead of the interpreter's own (the keyword table with `sleep` bound);
/// null restores that. For tests and
/// benchmarks that need handlers of their own; call while no task runs.
void SetCommandTable(const Keyword* table);

}  // namespace tovrin
