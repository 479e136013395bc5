// The hooks that write a run's record to the run history, one at the end of
// every run and one where a dispatch found no worker. Each does nothing but
// a flag test when no history is kept.
#pragma once

#include "base/time.h"
#include "config/configuration.h"
#include "exec/run_origin.h"
#include "exec/task_context.h"

namespace tovrin {

/// The moment a run starts, or 0 when no history is kept (no clock read).
FileTime RunStartMoment();

/// Records a run of `task` that began at `start` and ends now, with the
/// status in `context`; `terminated` when a stop cut it off.
void NoteRunEnded(const Task& task, const RunOrigin& origin, FileTime start, const TaskContext& context,
                  bool terminated);

/// Records that `task` was due but no worker could take it.
void NoteRunNotStarted(const Task& task, const RunOrigin& origin);

}  // namespace tovrin
