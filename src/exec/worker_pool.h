// The worker pool: at most 32 threads that run tasks, resident ones started
// in advance and one-shot ones created for one run, fed one run at a time
// through a single hand-over slot. Only the service thread calls the
// operations, one after the other.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/sync.h"
#include "config/configuration_snapshot.h"
#include "exec/failure_tasks.h"
#include "exec/live_runs.h"
#include "exec/overlap_gate.h"
#include "exec/run.h"
#include "exec/time_limits.h"

namespace tovrin {

inline constexpr uint32_t kMaxWorkers = 32;
static_assert(kMaxWorkers <= kMaxLiveRuns, "each worker has one run in progress at most");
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
  // The run the next worker to start its loop takes over (and then owns),
  // or null once taken; ordered by HandOffEvent. Atomic: a publish after a
  // hand-over not taken in time finds it still set, and leaves it to its
  // worker.
  std::atomic<Run*> PendingRun{nullptr};
  // The runs that workers have begun and not yet finished.
  LiveRuns Runs;
  // Per job under an overlap policy, its run and the one waiting for it.
  OverlapGate Gate;
  // The time limits of the runs in progress that have one.
  TimeLimits Limits;
  // The failure tasks' runs that the service thread is still to dispatch.
  FailureTasks Failures;
  // Made by OpenPool and deleted by ClosePool, around the pool's life. Only
  // the pool and its stop look at TerminateEvent: a run watches its own
  // cancel source, which the stop sets.
  Event* TerminateEvent = nullptr;  // manual reset, clear: set while stopping
  Event* WorkEvent = nullptr;       // auto reset, clear: wakes one idle resident worker
  Event* HandOffEvent = nullptr;    // auto reset, set: the slot may be written again
  Event* FailureEvent = nullptr;    // auto reset, clear: Failures has runs to dispatch
  Lock* PoolLock = nullptr;         // spin count 3000
  // The service's stop event, or null: once a stop has begun, no publish
  // waits for a hand-over that a busy pool may never take.
  Waitable* StopEvent = nullptr;
  // The configuration that runs dispatched from now on run under; each run
  // keeps its own reference. Only the service thread reads or sets it.
  ConfigurationSnapshot Current;
};

/// The process-wide pool.
extern WorkerPool ThePool;

/// Makes the pool's events and lock; false (and nothing made) when the
/// platform has none left. `stop` (may be null) is the service's stop event.
bool OpenPool(Waitable* stop = nullptr);

/// Deletes what OpenPool made and ends the time limits' thread; once no
/// worker is left.
void ClosePool();

/// Forgets what OpenPool made without deleting it: a worker left running by
/// a stop may still use it until the process ends.
void LeavePoolToProcess();

/// Makes `configuration` the one that runs dispatched from now on run under
/// and that StartIdleWorkers counts its workers from; runs already
/// dispatched keep theirs.
void UseConfiguration(ConfigurationSnapshot configuration);

/// Starts the current configuration's WaitThreads resident workers (none
/// without one); false as soon as a
/// thread cannot be created (the ones started stay). Called once, pool empty.
bool StartIdleWorkers();

/// Logs "can't execute task 'NAME'" for `task`: a run of it that no worker
/// takes, or that could not be made.
void LogCannotExecute(const Task& task);

/// Hands `run` (the pool owns it from now on) to an idle resident worker or
/// a new one-shot worker; logs "can't execute " and records the run as not
/// started when neither can take it, or when the previous hand-over is still
/// waiting for its worker (and with it any run that waited for it).
void DispatchRun(Run* run);

/// Dispatches a new run of task `index` of the current configuration for
/// `origin`. An index outside its table (or no configuration) does nothing.
void DispatchTask(uint32_t index, const RunOrigin& origin = {});

/// Sets TerminateEvent and cuts off every run in progress, waits up to
/// `timeout_ms` for every worker to end, records the run of each one still
/// running as given up, and then logs "  task terminated" for each, which is
/// terminated (Windows) or left to end with the process (Linux). Leaves the
/// pool empty. Runs that waited for an earlier run of their job, and failure
/// tasks' runs not yet dispatched, are recorded as not started.
/// Returns true when every worker ended by itself; false when one had to be
/// terminated or left running: the caller must then free nothing a worker may
/// still use (configuration, pool events and lock), since a terminated thread
/// may have died holding the heap's lock and a running one still reads them.
/// After a worker was left running, TerminateEvent stays set and runs stay
/// cut off, so that it stops at its next step; otherwise both are clear
/// again.
bool StopAllWorkers(uint32_t timeout_ms);

/// The routine of every worker thread: `kind` is kResidentWorker or
/// kOneShotWorker.
void WorkerMain(uintptr_t kind);

}  // namespace tovrin
