// The hooks that write a run's record to the run history: at the start and
// the end of every run, where a dispatch found no worker, and where a stop
// gives up on a worker still busy. Each does nothing but a flag test when no
// history is kept.
#pragma once

#include "base/time.h"
#include "config/configuration.h"
#include "exec/run_origin.h"
#include "exec/task_context.h"

namespace tovrin {

/// Notes that the calling worker begins a run of `task` and returns the
/// moment, or 0 when no history is kept (no clock read).
FileTime NoteRunStarted(const Task& task, const RunOrigin& origin);

/// Records a run of `task` that began at `start` and ends now, with the
/// status in `context`; `terminated` when a stop cut it off. Nothing when
/// the stop has already recorded this run (NoteRunGivenUp).
void NoteRunEnded(const Task& task, const RunOrigin& origin, FileTime start, const TaskContext& context,
                  bool terminated);

/// Records that `task` was due but no worker could take it.
void NoteRunNotStarted(const Task& task, const RunOrigin& origin);

/// Called by the stop for worker `thread_id`, still busy after its time-out,
/// before it is terminated or left running: records its run as terminated,
/// with no status (the run never reached an end where it had one), so that
/// a worker killed outright still leaves its record.
void NoteRunGivenUp(uint32_t thread_id);

}  // namespace tovrin
