// How one run is cut off before its end, and why: the stop ends every run,
// a time limit or a newer run of the same job ends one. The interpreter
// looks at it between steps; `sleep` and the waits of the launcher wait on
// its event, so that a cut reaches a run wherever it waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "base/sync.h"

namespace tovrin {

enum class CutReason : uint8_t {
  kNone,
  kStop,       // the service stops
  kTimeLimit,  // the run lasted as long as its job allows
  kReplaced,   // a newer run of its job takes its place
};

class CancelSource {
 public:
  CancelSource() = default;
  ~CancelSource() { delete event_.load(); }
  CancelSource(const CancelSource&) = delete;
  CancelSource& operator=(const CancelSource&) = delete;

  /// Cuts the run off for `reason`; the first reason given is the one kept.
  void Cancel(CutReason reason) {
    CutReason none = CutReason::kNone;
    if (!reason_.compare_exchange_strong(none, reason)) return;
    if (Event* event = event_.load()) event->Set();
  }

  /// Whether the run is cut off; cheap enough for every step.
  bool cancelled() const { return reason_.load() != CutReason::kNone; }
  CutReason reason() const { return reason_.load(); }

  /// The event that is set once the run is cut off, for a wait: made at the
  /// first call, so that a run that never waits costs no platform object.
  /// Only the run's own thread waits, and so calls this. Null when the
  /// platform had no object left; the waits then look at the reason only.
  Event* WaitEvent() {
    Event* event = event_.load();
    if (event != nullptr) return event;
    event = new (std::nothrow) Event(Event::Mode::kManualReset, false);
    if (event == nullptr || !event->valid()) {
      delete event;
      return nullptr;
    }
    event_.store(event);
    // A cut that came before the store did not see the event: either Cancel
    // finds the event, or this finds the reason (both are sequentially
    // consistent).
    if (cancelled()) event->Set();
    return event;
  }

 private:
  std::atomic<CutReason> reason_{CutReason::kNone};
  std::atomic<Event*> event_{nullptr};
};

}  // namespace tovrin
