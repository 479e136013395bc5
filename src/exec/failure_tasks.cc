#include "exec/failure_tasks.h"

#include <memory>
#include <new>

#include "exec/run.h"
#include "exec/worker_pool.h"

namespace tovrin {

int32_t FailureTaskOf(const Run& run) {
  if (run.origin.kind != RunKind::kJob || !run.configuration) return kNoFailureTask;
  const Configuration& config = run.configuration->tables;
  const JobNumber job = run.origin.job;
  if (job == 0 || job > config.JobCount) return kNoFailureTask;
  const int32_t task = config.JobTable[job - 1].onfailure;
  return task >= 0 && static_cast<uint32_t>(task) < config.TaskCount ? task : kNoFailureTask;
}

void FailureTasks::Queue(const Run& failed, int32_t task, const RunRecord& record) {
  // Due when the failed run ended; it keeps the failed run's configuration,
  // and with it the job's name, to its own end.
  RunOrigin origin{RunKind::kOnFailure, failed.origin.job, record.end, failed.origin.name, nullptr};
  Run* run = new (std::nothrow) Run(failed.configuration, static_cast<uint32_t>(task), origin);
  std::unique_ptr<RunRecord> told(run != nullptr ? new (std::nothrow) RunRecord(record) : nullptr);
  if (told == nullptr) {
    LogCannotExecute(failed.configuration->tables.TaskTable[task]);
    delete run;
    return;
  }
  run->failed = std::move(told);
  lock_.Enter();
  Event* ready = ThePool.FailureEvent;
  if (ready != nullptr) queued_.push_back(run);
  lock_.Leave();
  if (ready == nullptr) {
    FinishRun(*run, RunEnding::kNotStarted);
    delete run;
    return;
  }
  ready->Set();
}

std::vector<Run*> FailureTasks::TakeQueued() {
  std::vector<Run*> taken;
  lock_.Enter();
  taken.swap(queued_);
  lock_.Leave();
  return taken;
}

void FailureTasks::DispatchQueued() {
  // Each as any run: a free worker takes it, or it is not started, with its
  // line, and waits for nothing.
  for (Run* run : TakeQueued()) DispatchRun(run);
}

void FailureTasks::DropQueued() {
  for (Run* run : TakeQueued()) {
    FinishRun(*run, RunEnding::kNotStarted);
    delete run;
  }
}

}  // namespace tovrin
