#include "exec/job_dispatch.h"

#include <new>

#include "exec/worker_pool.h"

namespace tovrin {

void DispatchJobRun(uint32_t index, FileTime due) {
  const ConfigurationSnapshot& current = ThePool.Current;
  if (!current || index >= current->tables.JobCount) return;
  const Configuration& config = current->tables;
  const Job& job = config.JobTable[index];
  if (job.task < 0 || static_cast<uint32_t>(job.task) >= config.TaskCount) return;
  // Runs and records count jobs from 1; the run keeps its configuration,
  // and with it its task, its job's name and key, to its end.
  RunOrigin origin = JobRunOrigin(index + 1, due, job.name, &current->job_keys[index]);
  origin.output_limit = job.output_limit;
  Run* run = new (std::nothrow) Run(current, static_cast<uint32_t>(job.task), origin);
  if (run == nullptr) return LogCannotExecute(config.TaskTable[job.task]);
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
