#include "exec/time_limits.h"

#include <chrono>
#include <new>

namespace tovrin {
namespace {

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool TimeLimits::Arm(Run& run, uint32_t seconds) {
  // SteadyMs drops the part of a millisecond already gone: the limit counts
  // from the next whole one, so that it never ends a run before its time
  // (its record would show 1.999 s for a limit of 2).
  const int64_t at = SteadyMs() + 1 + static_cast<int64_t>(seconds) * 1000;
  lock_.Enter();
  bool armed = false;
  if (wake_ == nullptr) {
    wake_ = new (std::nothrow) Event(Event::Mode::kAutoReset, false);
    if (wake_ != nullptr && !wake_->valid()) {
      delete wake_;
      wake_ = nullptr;
    }
  }
  uint32_t unused_id = 0;
  if (wake_ != nullptr && (thread_.started() || thread_.Start(&ThreadEntry, this, &unused_id)) &&
      count_ < kMaxLiveRuns) {
    limits_[count_++] = {&run, at};
    armed = true;
  }
  Event* const wake = wake_;
  lock_.Leave();
  // The thread may be asleep until a later limit than this one.
  if (armed) wake->Set();
  return armed;
}

void TimeLimits::Disarm(Run& run) {
  lock_.Enter();
  for (uint32_t i = 0; i < count_; ++i) {
    if (limits_[i].run != &run) continue;
    limits_[i] = limits_[--count_];
    break;
  }
  lock_.Leave();
  // The thread is not woken: a limit that went early only shortens its
  // next sleep by nothing, and it finds the list changed when it wakes.
}

void TimeLimits::Close() {
  lock_.Enter();
  closing_ = true;
  count_ = 0;
  const bool running = thread_.started();
  lock_.Leave();
  if (running) {
    wake_->Set();
    Thread* threads[1] = {&thread_};
    Thread::WaitAll(threads, 1, kInfinite);
    thread_.Close();
  }
  lock_.Enter();
  closing_ = false;
  delete wake_;
  wake_ = nullptr;
  lock_.Leave();
}

void TimeLimits::ThreadEntry(void* self) { static_cast<TimeLimits*>(self)->Watch(); }

void TimeLimits::Watch() {
  for (;;) {
    lock_.Enter();
    if (closing_) {
      lock_.Leave();
      return;
    }
    const int64_t now = SteadyMs();
    int64_t next = -1;
    // Cut what is due and forget it; of the rest, the earliest decides the
    // sleep. Cutting under the lock keeps the run alive: its worker
    // disarms it before it deletes it.
    for (uint32_t i = 0; i < count_;) {
      if (limits_[i].at_ms <= now) {
        limits_[i].run->cancel.Cancel(CutReason::kTimeLimit);
        limits_[i] = limits_[--count_];
        continue;
      }
      if (next < 0 || limits_[i].at_ms < next) next = limits_[i].at_ms;
      ++i;
    }
    Event* wake = wake_;
    lock_.Leave();
    uint32_t sleep_ms = kInfinite;
    if (next >= 0) {
      const int64_t left = next - now;
      sleep_ms = left >= static_cast<int64_t>(kInfinite) ? kInfinite - 1 : static_cast<uint32_t>(left);
    }
    wake->Wait(sleep_ms);
  }
}

}  // namespace tovrin
