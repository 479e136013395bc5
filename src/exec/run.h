// A run: one dispatch of a task for one due moment, from the dispatch that
// makes it to the one record that says how it ended. The service makes it,
// the pool's hand-over carries it, the worker runs it and FinishRun records
// it; nothing else keeps a run's state.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/time.h"
#include "config/configuration_snapshot.h"
#include "exec/cancel_source.h"
#include "exec/run_output.h"
#include "exec/run_variables.h"
#include "exec/task_context.h"
#include "history/run_record.h"

namespace tovrin {

/// Why a run is dispatched: its kind, its job (for a job run, and for the
/// failure task the job's run called) and the moment it was due (for the
/// on-start task, the service's start; for a failure task, the end of the
/// run that failed).
struct RunOrigin {
  RunKind kind = RunKind::kOnStart;
  JobNumber job = 0;
  FileTime due = 0;                  // UTC
  const char16_t* name = nullptr;    // the job's name, from the configuration; null when none
  const JobKey* key = nullptr;       // the job's key, from the configuration; null when none
  uint64_t output_limit = kDefaultOutputLimit;  // of what its programs print, the bytes kept
};

/// The origin of a run of job `job` (numbered from 1, named `name` or null,
/// known to the history as `key` or, when null, by its task alone) due at
/// `due`. The name and the key belong to the run's configuration.
inline RunOrigin JobRunOrigin(JobNumber job, FileTime due, const char16_t* name = nullptr,
                              const JobKey* key = nullptr) {
  return {RunKind::kJob, job, due, name, key};
}

/// The origin of the on-start task's run at the service's start `at`.
inline RunOrigin OnStartRunOrigin(FileTime at) { return {RunKind::kOnStart, 0, at, nullptr, nullptr}; }

/// How a run came to its end.
enum class RunEnding : uint8_t {
  kNotStarted,  // no worker took it
  kSkipped,     // its job's overlap policy left it out
  kToEnd,       // past its last step
  kByExit,      // by `exit`
  kCutOff,      // cut off, for its cancel source's reason
  kGivenUp,     // still busy when the stop gave up on its worker
};

/// The command that made a run fail first.
struct FirstFailure {
  uint32_t line = 0;                  // its configuration line; 0 when not known
  const char* command = nullptr;      // its keyword; null: no failure
  uint32_t exit_code = 0;             // the program's exit code, or 1 for a failed command
};

struct Run {
  // A run of a task that outlives it (tests, benchmarks).
  Run(const Task& task, const RunOrigin& origin) : task(task), origin(origin) {}
  // A run of task `index` of `configuration` (in range), which it keeps
  // alive, with its origin's texts, until it is deleted.
  Run(ConfigurationSnapshot configuration, uint32_t index, const RunOrigin& origin)
      : configuration(std::move(configuration)), task(this->configuration->tables.TaskTable[index]), origin(origin) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  const ConfigurationSnapshot configuration;  // null for a task that outlives the run
  const Task& task;
  const RunOrigin origin;
  // How long the run may last once begun, in seconds: its job's timelimit
  // when it was dispatched; 0: no limit.
  uint32_t time_limit = 0;
  FileTime start = 0;  // UTC; 0 until a worker begins it
  FileTime end = 0;
  CancelSource cancel;
  RunOutput output{origin.output_limit};
  // A failure task's run: the record of the run that called it; null for
  // any other run.
  std::unique_ptr<const RunRecord> failed;
  RunVariables variables{*this};
  TaskContext context;  // errorlevel, result and the account as the run left them
  // The verdict as the steps went: the first command that failed, and the
  // status `exit N` gave (-1: none).
  FirstFailure first_failure;
  int32_t exit_status = -1;
  uint32_t worker = 0;  // the thread that runs it, once begun
  // Set by whichever of the worker and the stop writes the record first.
  std::atomic<bool> recorded{false};
};

/// The outcome a run's record gives for how it ended; `reason` matters only
/// for kCutOff, `failed` (the verdict, RunFailed) only for a run that came
/// to its end.
RunOutcome OutcomeOf(RunEnding ending, CutReason reason, bool failed);

/// The verdict of a run that came to its end: it failed when it ended with
/// `exit N` for an N other than 0, or, without a status of its own, when one
/// of its commands failed.
bool RunFailed(const Run& run);

/// The run's exit status, as a process has one: N of `exit N`; else 0 when
/// it succeeded; else its first failure's (the program's exit code, 1 for a
/// failed command).
uint32_t RunExitStatus(const Run& run);

/// Writes the record of `run`, which came to its end as `ending`, to the run
/// history, once: of the worker's call and the stop's (kGivenUp) only the
/// first writes. Reads the clock only when a history is kept. The stop's
/// call reads nothing that the worker still writes.
void FinishRun(Run& run, RunEnding ending);

}  // namespace tovrin
