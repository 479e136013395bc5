// The task interpreter: runs one compiled task's steps on the calling worker
// thread with a fresh TaskContext, and gives up between two steps when the
// pool is being stopped.
#pragma once

#include "config/configuration.h"
#include "config/keywords.h"
#include "exec/run_origin.h"

namespace tovrin {

/// Runs `task` from its first step to its end on the calling thread, writing
/// its start and end lines as its flags say. Returns true when the run was
/// cut off because ThePool.TerminateEvent was set (its "' terminated" line is
/// written), false after a normal end. The task is only read. When a run
/// history is kept, the run's record (for the job `origin` names) is
/// appended once it has ended.
bool RunTask(const Task& task, const RunOrigin& origin = {});

/// Called by a command handler on the running thread when the pool's stop cut
/// its wait short: the run ends right after the handler as at a stop check.
void MarkCommandCutShort();

/// Makes command steps index `table` (kKeywordCount rows, kept by the caller)
/// instead of the interpreter's own (the keyword table with `sleep` bound);
/// null restores that. For tests and
/// benchmarks that need handlers of their own; call while no task runs.
void SetCommandTable(const Keyword* table);

}  // namespace tovrin
