// How a worker waits inside a command: until its time is up or its run is
// cut off. On Windows a worker still busy when the stop's time-out runs out
// is terminated, so there a wait gives way to every cut but the stop's; on
// Linux a thread cannot be killed safely, so its waits give way to all.
#pragma once

#include <cstdint>

#include "exec/cancel_source.h"

namespace tovrin {

/// Whether a wait inside a command ends when its run is cut off for `reason`.
bool WaitsGiveWayTo(CutReason reason);

/// Suspends the calling worker for `ms` milliseconds (kInfinite: without
/// end). Returns false when `cancel` (may be null) ended the wait early, as
/// WaitsGiveWayTo says; true after the full wait.
bool WorkerSleep(uint32_t ms, CancelSource* cancel);

}  // namespace tovrin
