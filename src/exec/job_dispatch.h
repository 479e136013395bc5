// A job's run, from its due moment to the pool: the job's overlap policy
// decides whether it starts now, waits for the job's earlier run, or is
// skipped; it carries the job's time limit to its worker.
#pragma once

#include <cstdint>

#include "base/time.h"

namespace tovrin {

/// Dispatches a run of job `index` (from 0) of the pool's current
/// configuration, due at `due` (UTC). Only the service thread calls it. An
/// index outside the table (or no configuration) does nothing.
void DispatchJobRun(uint32_t index, FileTime due);

}  // namespace tovrin
