// The worker pool: at most 32 threads that run tasks, resident ones started
// in advance and one-shot ones created for one run, fed one task at a time
// through a single hand-over slot. Only the service thread calls the three
// operations, one after the other.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/sync.h"
#include "config/configuration.h"
#include "exec/run_origin.h"

namespace tovrin {

inline constexpr uint32_t kMaxWorkers = 32;
// How long a publish waits for the previous hand-over to be taken.
inline constexpr uint32_t kHandOffWaitMs = 10000;

// The value a worker thread is started with.
inline constexpr uintptr_t kResidentWorker = 0;
inline constexpr uintptr_t kOneShotWorker = 1;

struct WorkerPool {
  // Entries 0 to WorkerCount - 1 of the two arrays are live, resident and
  // one-shot mixed in order of creation; guarded by PoolLock.
  uint32_t WorkerCount = 0;
  Thread WorkerHandles[kMaxWorkers];
  uint32_t WorkerThreadIds[kMaxWorkers] = {};
  // Resident workers waiting for work, or about to; interlocked only.
  std::atomic<int32_t> IdleWorkerCount{0};
  // The task the next worker to start its loop takes over, or null once
  // taken; ordered by HandOffEvent. Atomic: a publish after a hand-over not
  // taken in time finds it still set, and leaves it to its worker.
  std::atomic<const Task*> PendingTask{nullptr};
  // Why PendingTask was dispatched, for its run's record: written before it
  // and read after it, under the same hand-over.
  std::atomic<int32_t> PendingJob{kOnStartRun};
  std::atomic<FileTime> PendingDue{0};
  // Made, and deleted, by the service main around the pool's life:
  Event* TerminateEvent = nullptr;  // manual reset, clear: set while stopping
  Event* WorkEvent = nullptr;       // auto reset, clear: wakes one idle resident worker
  Event* HandOffEvent = nullptr;    // auto reset, set: the slot may be written again
  Lock* PoolLock = nullptr;         // spin count 3000
  // The service's stop event, or null: once a stop has begun, no publish
  // waits for a hand-over that a busy pool may never take.
  Waitable* StopEvent = nullptr;
};

/// The process-wide pool.
extern WorkerPool ThePool;

/// Starts TheConfiguration.WaitThreads resident workers; false as soon as a
/// thread cannot be created (the ones started stay). Called once, pool empty.
bool StartIdleWorkers();

/// Hands task `index` of TheConfiguration.TaskTable to an idle resident
/// worker or a new one-shot worker; logs "can't execute " when neither can
/// take it, or when the previous hand-over is still waiting for its worker.
/// An index outside the table does nothing. `origin` goes to the run's
/// record in the run history.
void DispatchTask(uint32_t index, const RunOrigin& origin = {});

/// Sets TerminateEvent, waits up to `timeout_ms` for every worker to end and
/// logs "  task terminated" for each one still running, which is terminated
/// (Windows) or left to end with the process (Linux). Leaves the pool empty.
/// Returns true when every worker ended by itself; false when one had to be
/// terminated or left running: the caller must then free nothing a worker may
/// still use (configuration, pool events and lock), since a terminated thread
/// may have died holding the heap's lock and a running one still reads them.
/// After a worker was left running, TerminateEvent stays set so that it stops
/// at its next step; otherwise it is clear again.
bool StopAllWorkers(uint32_t timeout_ms);

/// The routine of every worker thread: `kind` is kResidentWorker or
/// kOneShotWorker.
void WorkerMain(uintptr_t kind);

}  // namespace tovrin
