// How a worker waits inside a command. On Windows a worker still busy when
// the stop's time-out runs out is terminated, so it simply sleeps; on Linux
// a thread cannot be killed safely, so its waits end when the pool stops.
#pragma once

#include <cstdint>

namespace tovrin {

/// Suspends the calling worker for `ms` milliseconds (kInfinite: without
/// end). Returns false when the pool's TerminateEvent ended the wait early
/// (Linux only), true after the full wait.
bool WorkerSleep(uint32_t ms);

}  // namespace tovrin
