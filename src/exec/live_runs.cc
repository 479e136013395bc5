#include "exec/live_runs.h"

namespace tovrin {

void LiveRuns::Add(Run& run) {
  lock_.Enter();
  // Never full while each worker runs one run at a time; a run left out
  // still sees the stop through the reason set below.
  if (count_ < kMaxLiveRuns) runs_[count_++] = &run;
  if (cancel_all_ != CutReason::kNone) run.cancel.Cancel(cancel_all_);
  lock_.Leave();
}

void LiveRuns::Remove(Run& run) {
  lock_.Enter();
  for (uint32_t i = 0; i < count_; ++i) {
    if (runs_[i] != &run) continue;
    runs_[i] = runs_[--count_];
    break;
  }
  lock_.Leave();
}

void LiveRuns::CancelAll(CutReason reason) {
  lock_.Enter();
  cancel_all_ = reason;
  for (uint32_t i = 0; i < count_; ++i) runs_[i]->cancel.Cancel(reason);
  lock_.Leave();
}

void LiveRuns::Resume() {
  lock_.Enter();
  cancel_all_ = CutReason::kNone;
  lock_.Leave();
}

void LiveRuns::GiveUp(uint32_t thread_id) {
  if (thread_id == 0) return;
  lock_.Enter();
  // The run stays in the list: its worker, should it go on, takes it out.
  for (uint32_t i = 0; i < count_; ++i) {
    if (runs_[i]->worker == thread_id) FinishRun(*runs_[i], RunEnding::kGivenUp);
  }
  lock_.Leave();
}

void LiveRuns::Forget(uint32_t thread_id) {
  lock_.Enter();
  for (uint32_t i = 0; i < count_;) {
    if (runs_[i]->worker == thread_id) {
      runs_[i] = runs_[--count_];
    } else {
      ++i;
    }
  }
  lock_.Leave();
}

uint32_t LiveRuns::CountOfJob(JobNumber job) {
  uint32_t count = 0;
  lock_.Enter();
  for (uint32_t i = 0; i < count_; ++i) {
    if (runs_[i]->origin.kind == RunKind::kJob && runs_[i]->origin.job == job) ++count;
  }
  lock_.Leave();
  return count;
}

}  // namespace tovrin
