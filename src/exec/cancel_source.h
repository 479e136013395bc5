// How one run is cut off before its end, and why: the stop ends every run,
// a time limit or a newer run of the same job ends one. The interpreter
// looks at it between steps; `sleep` and the waits of the launcher wait on
// its event, so that a cut reaches a run wherever it waits.
#pragma once

#include <atomic>
#include <cstdint>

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
  CancelSource(const CancelSource&) = delete;
  CancelSource& operator=(const CancelSource&) = delete;

  /// Cuts the run off for `reason`; the first reason given is the one kept.
  void Cancel(CutReason reason) {
    CutReason none = CutReason::kNone;
    if (reason_.compare_exchange_strong(none, reason)) event_.Set();
  }

  /// Whether the run is cut off; cheap enough for every step.
  bool cancelled() const { return reason_.load(std::memory_order_acquire) != CutReason::kNone; }
  CutReason reason() const { return reason_.load(std::memory_order_acquire); }

  /// Set once the run is cut off, for waits; may be invalid when the
  /// platform had no object left, and the waits then only look at the
  /// reason before and after.
  Event& event() { return event_; }

 private:
  std::atomic<CutReason> reason_{CutReason::kNone};
  Event event_{Event::Mode::kManualReset, false};
};

}  // namespace tovrin
