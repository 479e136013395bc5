#include "exec/overlap_gate.h"

#include <utility>

namespace tovrin {

Admission OverlapGate::Admit(Run& run, Overlap policy, Run** displaced) {
  *displaced = nullptr;
  if (policy == Overlap::kParallel) return Admission::kStart;
  // A job is known by its key, which a reload keeps for the same job
  // wherever it moves in the file; by its number when it has none.
  JobKey key;
  if (run.origin.key != nullptr) key = *run.origin.key;
  const JobNumber job = run.origin.key != nullptr ? 0 : run.origin.job;
  lock_.Enter();
  Entry* entry = nullptr;
  for (Entry& e : entries_) {
    if (e.job == job && e.key == key) entry = &e;
  }
  if (entry == nullptr) {
    entries_.push_back({std::move(key), job, nullptr, nullptr});
    entry = &entries_.back();
  }
  Admission admission = Admission::kStart;
  if (entry->running == nullptr) {
    entry->running = &run;
  } else {
    switch (policy) {
      case Overlap::kParallel:
      case Overlap::kSkip:
        admission = Admission::kSkip;
        break;
      case Overlap::kQueue:
        if (entry->waiting == nullptr) {
          entry->waiting = &run;
          admission = Admission::kWait;
        } else {
          admission = Admission::kSkip;
        }
        break;
      case Overlap::kReplace:
        // The earlier run stays the job's until its worker is done with it,
        // so that the newer one never runs beside it.
        entry->running->cancel.Cancel(CutReason::kReplaced);
        *displaced = entry->waiting;
        entry->waiting = &run;
        admission = Admission::kWait;
        break;
    }
  }
  lock_.Leave();
  return admission;
}

Run* OverlapGate::Finished(const Run& run) {
  if (run.origin.kind != RunKind::kJob) return nullptr;
  Run* next = nullptr;
  lock_.Enter();
  for (Entry& e : entries_) {
    if (e.running != &run) continue;
    next = e.waiting;
    e.running = next;
    e.waiting = nullptr;
    break;
  }
  lock_.Leave();
  return next;
}

Run* OverlapGate::TakeWaiting() {
  Run* taken = nullptr;
  lock_.Enter();
  for (Entry& e : entries_) {
    if (e.waiting == nullptr) continue;
    taken = e.waiting;
    e.waiting = nullptr;
    break;
  }
  lock_.Leave();
  return taken;
}

void OverlapGate::Drop(Run* run, RunEnding ending) {
  while (run != nullptr) {
    Run* next = Finished(*run);
    FinishRun(*run, ending);
    delete run;
    run = next;
  }
}

}  // namespace tovrin
