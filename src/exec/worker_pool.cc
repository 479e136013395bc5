#include "exec/worker_pool.h"

#include "exec/interpreter.h"
#include "exec/run_notes.h"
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

}  // namespace

bool StartIdleWorkers() {
  for (uint32_t n = 0; n < TheConfiguration.WaitThreads; ++n) {
    // Each new worker sets HandOffEvent once it has taken the empty slot.
    WaitForHandOff();
    ThePool.PendingTask.store(nullptr);
    ThePool.PoolLock->Enter();
    const bool started = StartWorkerLocked(kResidentWorker);
    ThePool.PoolLock->Leave();
    if (!started) return false;
  }
  return true;
}

void DispatchTask(uint32_t index, const RunOrigin& origin) {
  if (index >= TheConfiguration.TaskCount) return;
  // The previous hand-over is taken (or given up on).
  WaitForHandOff();
  const Task& task = TheConfiguration.TaskTable[index];
  auto cannot_execute = [&task, &origin] {
    LogWriter({u"can't execute ", u"task", u" '", task.name != nullptr ? task.name : u"", u"'"});
    NoteRunNotStarted(task, origin);
  };
  // A hand-over still waiting for its worker (not taken in time, or the
  // wait given up because the service stops) is never overwritten: that
  // task would vanish without a line, and the worker meant for it would run
  // this one a second time. This task does not run instead, with its line.
  const Task* empty = nullptr;
  if (!ThePool.PendingTask.compare_exchange_strong(empty, &task)) {
    cannot_execute();
    return;
  }
  // The slot was empty, so no worker takes it before it is signalled below:
  // the origin written now is the one this task's worker reads.
  ThePool.PendingJob.store(origin.job);
  ThePool.PendingDue.store(origin.due);
  bool handed_over = false;
  if (ThePool.IdleWorkerCount.load() != 0) {
    handed_over = ThePool.WorkEvent->Set();
  } else {
    ThePool.PoolLock->Enter();
    handed_over = StartWorkerLocked(kOneShotWorker);
    ThePool.PoolLock->Leave();
  }
  if (!handed_over) {
    // Nobody takes the slot: it is empty again for the next publish. The
    // HandOffEvent stays clear, so that publish waits its full time first.
    ThePool.PendingTask.store(nullptr);
    cannot_execute();
  }
}

void WorkerMain(uintptr_t kind) {
  Waitable* const idle_wait[2] = {ThePool.TerminateEvent, ThePool.WorkEvent};
  for (;;) {
    // The slot is emptied before it is released to the next publish; its
    // origin was written before the worker was signalled.
    const Task* task = ThePool.PendingTask.exchange(nullptr);
    const RunOrigin origin{ThePool.PendingJob.load(), ThePool.PendingDue.load()};
    ThePool.HandOffEvent->Set();
    // Cut off: StopAllWorkers cleans up the entry and the idle count.
    if (task != nullptr && RunTask(*task, origin)) return;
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
  ThePool.TerminateEvent->Set();
  bool all_ended = true;
  bool left_running = false;
  ThePool.PoolLock->Enter();
  const uint32_t count = ThePool.WorkerCount;
  if (count != 0) {
    Thread* threads[kMaxWorkers];
    for (uint32_t i = 0; i < count; ++i) threads[i] = &ThePool.WorkerHandles[i];
    Thread::WaitAll(threads, static_cast<int>(count), timeout_ms);
    for (uint32_t i = 0; i < count; ++i) {
      Thread& worker = ThePool.WorkerHandles[i];
      if (worker.IsRunning()) {
        all_ended = false;
        NoteRunGivenUp(ThePool.WorkerThreadIds[i]);
        // Where a thread cannot be killed, it goes on until its next stop
        // check and then ends; closing the handle detaches it.
        if (!worker.Terminate()) left_running = true;
        LogWriter({u"  ", u"task", u" terminated"});
      }
      worker.Close();
    }
    ThePool.WorkerCount = 0;
  }
  ThePool.PoolLock->Leave();
  ThePool.IdleWorkerCount.exchange(0);
  if (!left_running) ThePool.TerminateEvent->Reset();
  return all_ended;
}

}  // namespace tovrin
