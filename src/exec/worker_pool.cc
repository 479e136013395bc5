#include "exec/worker_pool.h"

#include <new>
#include <utility>

#include "exec/interpreter.h"
#include "log/log.h"

namespace tovrin {

WorkerPool ThePool;

namespace {

void WorkerEntry(void* kind) { WorkerMain(reinterpret_cast<uintptr_t>(kind)); }

// Creates a worker in the next free entry; PoolLock is held, so the entry
// (handle, id and count) is complete before any worker searches the arrays.
bool StartWorkerLocked(uintptr_t kind) {
  const uint32_t slot = ThePool.WorkerCount;
  if (slot >= kMaxWorkers) return false;
  if (!ThePool.WorkerHandles[slot].Start(&WorkerEntry, reinterpret_cast<void*>(kind),
                                         &ThePool.WorkerThreadIds[slot])) {
    return false;
  }
  ThePool.WorkerCount = slot + 1;
  return true;
}

bool Stopping() { return ThePool.TerminateEvent->IsSignaled(); }

// Waits until the previous hand-over is taken, at most kHandOffWaitMs, and
// no longer once the service is stopping: with every worker busy nobody
// takes it, and each due task would hold the stop up for the whole wait.
// Either way the publish goes on, as after a wait that timed out.
void WaitForHandOff() {
  if (ThePool.StopEvent == nullptr) {
    ThePool.HandOffEvent->Wait(kHandOffWaitMs);
    return;
  }
  Waitable* const waits[2] = {ThePool.HandOffEvent, ThePool.StopEvent};
  WaitAny(waits, 2, kHandOffWaitMs);
}

// A one-shot worker whose run ended takes its entry out of the arrays,
// keeping the others in order. While the pool is stopping it touches
// nothing: StopAllWorkers holds PoolLock while it waits for the workers and
// cleans up their entries itself. The lock is only tried, so that a stop
// that begins after the check above cannot keep this worker waiting for the
// lock until its time-out and have it counted as still running.
void LeavePool() {
  for (;;) {
    if (Stopping()) return;
    if (ThePool.PoolLock->TryEnter()) break;
    // Held briefly by a dispatch or another leaving worker, or by a stop.
    ThePool.TerminateEvent->Wait(1);
  }
  const uint32_t self = CurrentThreadId();
  const uint32_t count = ThePool.WorkerCount;
  for (uint32_t p = 0; p < count; ++p) {
    if (ThePool.WorkerThreadIds[p] != self) continue;
    ThePool.WorkerHandles[p].Close();
    for (uint32_t q = p + 1; q < count; ++q) {
      ThePool.WorkerHandles[q - 1] = static_cast<Thread&&>(ThePool.WorkerHandles[q]);
      ThePool.WorkerThreadIds[q - 1] = ThePool.WorkerThreadIds[q];
    }
    ThePool.WorkerCount = count - 1;
    break;
  }
  ThePool.PoolLock->Leave();
}

// What OpenPool made, for ClosePool to delete.
void DeletePoolObjects() {
  delete ThePool.TerminateEvent;
  delete ThePool.WorkEvent;
  delete ThePool.HandOffEvent;
  delete ThePool.FailureEvent;
  delete ThePool.PoolLock;
  LeavePoolToProcess();
}

}  // namespace

bool OpenPool(Waitable* stop) {
  ThePool.TerminateEvent = new (std::nothrow) Event(Event::Mode::kManualReset, false);
  ThePool.WorkEvent = new (std::nothrow) Event(Event::Mode::kAutoReset, false);
  ThePool.HandOffEvent = new (std::nothrow) Event(Event::Mode::kAutoReset, true);
  ThePool.FailureEvent = new (std::nothrow) Event(Event::Mode::kAutoReset, false);
  ThePool.PoolLock = new (std::nothrow) Lock(3000);
  ThePool.StopEvent = stop;
  ThePool.PendingRun.store(nullptr);
  const bool made = ThePool.TerminateEvent != nullptr && ThePool.TerminateEvent->valid() &&
                    ThePool.WorkEvent != nullptr && ThePool.WorkEvent->valid() &&
                    ThePool.HandOffEvent != nullptr && ThePool.HandOffEvent->valid() &&
                    ThePool.FailureEvent != nullptr && ThePool.FailureEvent->valid() &&
                    ThePool.PoolLock != nullptr && ThePool.PoolLock->valid();
  if (!made) DeletePoolObjects();
  return made;
}

void ClosePool() {
  ThePool.Limits.Close();
  DeletePoolObjects();
  ThePool.Current.reset();
}

void LeavePoolToProcess() {
  ThePool.TerminateEvent = nullptr;
  ThePool.WorkEvent = nullptr;
  ThePool.HandOffEvent = nullptr;
  ThePool.FailureEvent = nullptr;
  ThePool.PoolLock = nullptr;
  ThePool.StopEvent = nullptr;
  ThePool.PendingRun.store(nullptr);
}

void UseConfiguration(ConfigurationSnapshot configuration) { ThePool.Current = std::move(configuration); }

bool StartIdleWorkers() {
  const uint32_t count = ThePool.Current ? ThePool.Current->tables.WaitThreads : 0;
  for (uint32_t n = 0; n < count; ++n) {
    // Each new worker sets HandOffEvent once it has taken the empty slot.
    WaitForHandOff();
    ThePool.PendingRun.store(nullptr);
    ThePool.PoolLock->Enter();
    const bool started = StartWorkerLocked(kResidentWorker);
    ThePool.PoolLock->Leave();
    if (!started) return false;
  }
  return true;
}

void LogCannotExecute(const Task& task) {
  LogWriter({u"can't execute ", u"task", u" '", task.name != nullptr ? task.name : u"", u"'"});
}

void DispatchTask(uint32_t index, const RunOrigin& origin) {
  if (!ThePool.Current || index >= ThePool.Current->tables.TaskCount) return;
  Run* run = new (std::nothrow) Run(ThePool.Current, index, origin);
  if (run == nullptr) return LogCannotExecute(ThePool.Current->tables.TaskTable[index]);
  DispatchRun(run);
}

void DispatchRun(Run* run) {
  // The previous hand-over is taken (or given up on).
  WaitForHandOff();
  auto cannot_execute = [run] {
    LogCannotExecute(run->task);
    ThePool.Gate.Drop(run, RunEnding::kNotStarted);
  };
  // A hand-over still waiting for its worker (not taken in time, or the
  // wait given up because the service stops) is never overwritten: that
  // run would vanish without a line, and the worker meant for it would run
  // this one a second time. This run does not start instead, with its line.
  Run* empty = nullptr;
  if (!ThePool.PendingRun.compare_exchange_strong(empty, run)) {
    cannot_execute();
    return;
  }
  bool handed_over = false;
  if (ThePool.IdleWorkerCount.load() != 0) {
    handed_over = ThePool.WorkEvent->Set();
  } else {
    ThePool.PoolLock->Enter();
    handed_over = StartWorkerLocked(kOneShotWorker);
    ThePool.PoolLock->Leave();
  }
  // Nobody takes the slot: it is empty again for the next publish. The
  // HandOffEvent stays clear, so that publish waits its full time first.
  if (!handed_over && ThePool.PendingRun.exchange(nullptr) == run) cannot_execute();
}

void WorkerMain(uintptr_t kind) {
  Waitable* const idle_wait[2] = {ThePool.TerminateEvent, ThePool.WorkEvent};
  for (;;) {
    // The slot is emptied before it is released to the next publish.
    Run* run = ThePool.PendingRun.exchange(nullptr);
    ThePool.HandOffEvent->Set();
    bool stopped = false;
    // A run of a job under an overlap policy may have another waiting for
    // it: this worker runs that one next.
    while (run != nullptr) {
      stopped = RunTask(*run);
      Run* next = ThePool.Gate.Finished(*run);
      delete run;
      run = next;
      // A stop under way leaves a waiting run unstarted, whether or not it
      // cut this worker's run off.
      if ((stopped || Stopping()) && run != nullptr) {
        ThePool.Gate.Drop(run, RunEnding::kNotStarted);
        run = nullptr;
      }
    }
    // Cut off by the stop: StopAllWorkers cleans up the entry and the idle
    // count.
    if (stopped) return;
    if (kind == kOneShotWorker) break;
    // Counted before the wait, so a WorkEvent set in between is not lost.
    ThePool.IdleWorkerCount.fetch_add(1);
    if (WaitAny(idle_wait, 2, kInfinite) != 1) return;  // stopping, or a failed wait
    // Uncounted before the slot is taken and HandOffEvent set, so the next
    // dispatch does not count this worker as idle.
    ThePool.IdleWorkerCount.fetch_sub(1);
  }
  LeavePool();
}

bool StopAllWorkers(uint32_t timeout_ms) {
  // The runs first: whoever sees the pool stopping finds them cut off.
  ThePool.Runs.CancelAll(CutReason::kStop);
  ThePool.TerminateEvent->Set();
  bool all_ended = true;
  bool left_running = false;
  ThePool.PoolLock->Enter();
  const uint32_t count = ThePool.WorkerCount;
  if (count != 0) {
    Thread* threads[kMaxWorkers];
    for (uint32_t i = 0; i < count; ++i) threads[i] = &ThePool.WorkerHandles[i];
    Thread::WaitAll(threads, static_cast<int>(count), timeout_ms);
    while (Run* waiting = ThePool.Gate.TakeWaiting()) ThePool.Gate.Drop(waiting, RunEnding::kNotStarted);
    // Queued by the runs that ended during the wait as well.
    ThePool.Failures.DropQueued();
    // Every record first: a terminated thread may die holding the heap's or
    // the history's lock, and nothing written after it could take them.
    for (uint32_t i = 0; i < count; ++i) {
      if (ThePool.WorkerHandles[i].IsRunning()) ThePool.Runs.GiveUp(ThePool.WorkerThreadIds[i]);
    }
    for (uint32_t i = 0; i < count; ++i) {
      Thread& worker = ThePool.WorkerHandles[i];
      if (worker.IsRunning()) {
        all_ended = false;
        // Where a thread cannot be killed, it goes on until its next stop
        // check and then ends; closing the handle detaches it.
        if (worker.Terminate()) {
          ThePool.Runs.Forget(ThePool.WorkerThreadIds[i]);
        } else {
          left_running = true;
        }
        LogWriter({u"  ", u"task", u" terminated"});
      }
      worker.Close();
    }
    ThePool.WorkerCount = 0;
  } else {
    ThePool.Failures.DropQueued();
  }
  ThePool.PoolLock->Leave();
  ThePool.IdleWorkerCount.exchange(0);
  if (!left_running) {
    ThePool.TerminateEvent->Reset();
    ThePool.Runs.Resume();
  }
  return all_ended;
}

}  // namespace tovrin
