#include "exec/run.h"

#include "base/local_time.h"
#include "history/run_history.h"

namespace tovrin {

RunOutcome OutcomeOf(RunEnding ending, CutReason reason) {
  switch (ending) {
    case RunEnding::kNotStarted: return RunOutcome::kNotStarted;
    case RunEnding::kToEnd:
    case RunEnding::kByExit: return RunOutcome::kEnded;
    case RunEnding::kGivenUp: return RunOutcome::kTerminated;
    case RunEnding::kCutOff: break;
  }
  switch (reason) {
    case CutReason::kTimeLimit: return RunOutcome::kTimedOut;
    case CutReason::kReplaced: return RunOutcome::kReplaced;
    case CutReason::kNone:
    case CutReason::kStop: break;
  }
  return RunOutcome::kTerminated;
}

void FinishRun(Run& run, RunEnding ending) {
  if (run.recorded.exchange(true) || !RunHistoryKept()) return;
  RunRecord record;
  record.kind = run.origin.kind;
  if (run.origin.kind == RunKind::kJob) {
    record.job = run.origin.job;
    record.schedule = RunHistorySchedule(run.origin.job - 1);
  }
  record.task = Utf16ToUtf8(run.task.name != nullptr ? run.task.name : u"");
  record.due = run.origin.due;
  record.end = CurrentUtc();
  record.start = run.start != 0 ? run.start : record.end;
  record.outcome = OutcomeOf(ending, run.cancel.reason());
  // A run given up by the stop, or never begun, had no end where it had a
  // status.
  record.has_status = ending != RunEnding::kGivenUp && ending != RunEnding::kNotStarted;
  if (record.has_status) {
    record.errorlevel = run.context.errorlevel;
    record.result = run.context.result;
  }
  AppendRunRecord(record);
}

}  // namespace tovrin
