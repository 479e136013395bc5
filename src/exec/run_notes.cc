#include "exec/run_notes.h"

#include "base/local_time.h"
#include "base/sync.h"
#include "exec/worker_pool.h"
#include "history/run_history.h"

namespace tovrin {
namespace {

// The runs in progress, one per busy worker, so that a stop can record the
// run of a worker it is about to give up on. A worker runs one task at a
// time: an entry left by a thread that was killed is taken over when its id
// comes again.
struct LiveRun {
  uint32_t thread = 0;  // 0: free
  const Task* task = nullptr;
  RunOrigin origin;
  FileTime start = 0;
  bool given_up = false;  // the stop wrote this run's record
};

LiveRun live_runs[kMaxWorkers];

// Never destroyed: a worker the stop gave up on may still end its run, and
// take this lock, while the process exits.
Lock& LiveRunsLock() {
  static Lock& lock = *new Lock;
  return lock;
}

RunRecord Record(const Task& task, const RunOrigin& origin) {
  RunRecord record;
  if (origin.job >= 0) {
    record.job = static_cast<uint32_t>(origin.job) + 1;
    record.schedule = RunHistorySchedule(static_cast<uint32_t>(origin.job));
  }
  record.task = Utf16ToUtf8(task.name != nullptr ? task.name : u"");
  record.due = origin.due;
  return record;
}

}  // namespace

FileTime NoteRunStarted(const Task& task, const RunOrigin& origin) {
  if (!RunHistoryKept()) return 0;
  const FileTime start = CurrentUtc();
  const uint32_t self = CurrentThreadId();
  LiveRunsLock().Enter();
  LiveRun* slot = nullptr;
  for (LiveRun& run : live_runs) {
    if (run.thread == self) {
      slot = &run;
      break;
    }
    if (slot == nullptr && run.thread == 0) slot = &run;
  }
  // With every entry taken (never, with one per worker) the run still gets
  // its record at its end; only a stop could not write it.
  if (slot != nullptr) *slot = LiveRun{self, &task, origin, start, false};
  LiveRunsLock().Leave();
  return start;
}

void NoteRunEnded(const Task& task, const RunOrigin& origin, FileTime start, const TaskContext& context,
                  bool terminated) {
  if (!RunHistoryKept()) return;
  const uint32_t self = CurrentThreadId();
  bool given_up = false;
  LiveRunsLock().Enter();
  for (LiveRun& run : live_runs) {
    if (run.thread != self) continue;
    given_up = run.given_up;
    run = LiveRun{};
    break;
  }
  LiveRunsLock().Leave();
  if (given_up) return;
  RunRecord record = Record(task, origin);
  record.end = CurrentUtc();
  record.start = start != 0 ? start : record.end;
  record.outcome = terminated ? RunOutcome::kTerminated : RunOutcome::kEnded;
  record.errorlevel = context.errorlevel;
  record.result = context.result;
  AppendRunRecord(record);
}

void NoteRunGivenUp(uint32_t thread_id) {
  if (!RunHistoryKept() || thread_id == 0) return;
  LiveRun taken;
  LiveRunsLock().Enter();
  for (LiveRun& run : live_runs) {
    if (run.thread != thread_id || run.given_up) continue;
    run.given_up = true;
    taken = run;
    break;
  }
  LiveRunsLock().Leave();
  if (taken.task == nullptr) return;  // between two runs, or already recorded
  RunRecord record = Record(*taken.task, taken.origin);
  record.start = taken.start;
  record.end = CurrentUtc();
  record.outcome = RunOutcome::kTerminated;
  record.has_status = false;
  AppendRunRecord(record);
}

void NoteRunNotStarted(const Task& task, const RunOrigin& origin) {
  if (!RunHistoryKept()) return;
  RunRecord record = Record(task, origin);
  record.start = record.end = CurrentUtc();
  record.outcome = RunOutcome::kNotStarted;
  AppendRunRecord(record);
}

}  // namespace tovrin
