#include "exec/job_dispatch.h"

#include <new>

#include "exec/worker_pool.h"
#include "log/log.h"

namespace tovrin {

void DispatchJobRun(uint32_t index, FileTime due) {
  const Configuration& config = TheConfiguration;
  if (index >= config.JobCount) return;
  const Job& job = config.JobTable[index];
  if (job.task < 0 || static_cast<uint32_t>(job.task) >= config.TaskCount) return;
  const Task& task = config.TaskTable[job.task];
  // Runs and records count jobs from 1.
  Run* run = new (std::nothrow) Run(task, JobRunOrigin(index + 1, due, job.name));
  if (run == nullptr) {
    LogWriter({u"can't execute ", u"task", u" '", task.name != nullptr ? task.name : u"", u"'"});
    return;
  }
  run->time_limit = job.timelimit;
  Run* displaced = nullptr;
  switch (ThePool.Gate.Admit(*run, job.overlap, &displaced)) {
    case Admission::kStart:
      DispatchRun(run);
      break;
    case Admission::kWait:
      break;
    case Admission::kSkip:
      ThePool.Gate.Drop(run, RunEnding::kSkipped);
      break;
  }
  if (displaced != nullptr) ThePool.Gate.Drop(displaced, RunEnding::kSkipped);
}

}  // namespace tovrin
