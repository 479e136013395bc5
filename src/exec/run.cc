/*
 * Settles how a run ended and reports it. FinishRun claims the run through its atomic flag, builds
 * the record, closes the run's output, appends the record to the history and may queue a failure
 * task with it. The functions before it only read: RunFailed gives the verdict that OutcomeOf
 * turns into an outcome.
 */
#include "exec/run.h"

#include "base/local_time.h"
#include "exec/failure_tasks.h"
#include "exec/worker_pool.h"
#include "history/run_history.h"

namespace tovrin {

RunOutcome OutcomeOf(RunEnding ending, CutReason reason, bool failed) {
  switch (ending) {
    case RunEnding::kNotStarted: return RunOutcome::kNotStarted;
    case RunEnding::kSkipped: return RunOutcome::kSkipped;
    case RunEnding::kToEnd:
    case RunEnding::kByExit: return failed ? RunOutcome::kFailed : RunOutcome::kSucceeded;
    case RunEnding::kGivenUp: return RunOutcome::kTerminated;
    case RunEnding::kCutOff: break;
  }
  // Only kCutOff gets here; a stop, or no reason at all, falls through to kTerminated.
  switch (reason) {
    case CutReason::kTimeLimit: return RunOutcome::kTimedOut;
    case CutReason::kReplaced: return RunOutcome::kReplaced;
    case CutReason::kNone:
    case CutReason::kStop: break;
  }
  return RunOutcome::kTerminated;
}

bool RunFailed(const Run& run) {
  // A status from `exit` outranks the commands: `exit 0` after a failed command still counts as
  // success.
  if (run.exit_status >= 0) return run.exit_status != 0;
  return run.first_failure.command != nullptr;
}

uint32_t RunExitStatus(const Run& run) {
  if (run.exit_status >= 0) return static_cast<uint32_t>(run.exit_status);
  return RunFailed(run) ? run.first_failure.exit_code : 0;
}

void FinishRun(Run& run, RunEnding ending) {
  // The exchange returns false to one caller only, even when worker and stop arrive together.
  if (run.recorded.exchange(true)) return;
  const bool kept = RunHistoryKept();
  const int32_t failure_task = FailureTaskOf(run);
  if (!kept && failure_task == kNoFailureTask) {
    // Nothing is saved, but the service's write end must still close.
    run.output.Finish(nullptr, 0, 0);
    return;
  }
  // Without a history the record is built for the failure task alone.
  RunRecord record;
  record.kind = run.origin.kind;
  if (run.origin.kind != RunKind::kOnStart) {
    record.job = run.origin.job;
    if (run.origin.name != nullptr) record.name = Utf16ToUtf8(run.origin.name);
    if (run.origin.key != nullptr) record.schedule = run.origin.key->schedule;
  }
  record.task = Utf16ToUtf8(run.task.name != nullptr ? run.task.name : u"");
  record.due = run.origin.due;
  record.end = CurrentUtc();
  // A run never begun has start 0 and gets zero length.
  record.start = run.start != 0 ? run.start : record.end;
  const bool ended = ending == RunEnding::kToEnd || ending == RunEnding::kByExit;
  // The short circuit keeps RunFailed from reading a verdict that a given-up run's worker may
  // still change.
  record.outcome = OutcomeOf(ending, run.cancel.reason(), ended && RunFailed(run));
  // A run given up by the stop, or never begun, had no end where it had a
  // status.
  record.has_status =
      ending != RunEnding::kGivenUp && ending != RunEnding::kNotStarted && ending != RunEnding::kSkipped;
  if (record.has_status) {
    record.errorlevel = run.context.errorlevel;
    record.result = run.context.result;
    if (run.first_failure.command != nullptr) {
      record.failure_line = run.first_failure.line;
      record.failure_command = run.first_failure.command;
    }
  }
  // A cut-off run has a status but no exit.
  if (ended) {
    record.has_exit = true;
    record.exit = RunExitStatus(run);
  }
  // Saved before the record that names it is written.
  run.output.Finish(kept ? &record : nullptr, record.start, record.job);
  if (kept) AppendRunRecord(record);
  // The failure task is called by the outcome that status and history
  // mark as not succeeded: never by the service's own stop.
  if (failure_task != kNoFailureTask && OutcomeIsFailure(record.outcome)) {
    ThePool.Failures.Queue(run, failure_task, record);
  }
}

}  // namespace tovrin
