/*
 * Builds events, locks, threads and waits on eventfd, poll and pthreads. An event is an eventfd
 * that is readable while set, and a thread's end shows the same way, on an eventfd written once
 * its routine has returned. Waiting on one object goes through the wait on several, which turns
 * the time-out into a deadline so that interrupted or lost wake-ups do not lengthen it. A started
 * thread and its handle share one reference-counted control block, so either may go first.
 */
#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <new>

#include "base/sync.h"

namespace tovrin {
namespace {

int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// Takes the signal of an auto-reset object that poll found readable. Another
// waiter may have taken it first; then this waiter must wait on.
bool Consume(int fd) {
  uint64_t value;
  // Reading an eventfd returns its eight-byte counter and zeroes it. When the counter is already 0
  // the non-blocking read fails, which tells this waiter that it lost the race.
  return read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

// Shared between a thread and its handle; the last of the two frees it.
struct ThreadControl {
  Thread::Routine routine;
  void* arg;
  pthread_t thread;
  int done_fd;  // manual-reset: becomes readable when the routine returned
  std::atomic<bool> finished{false};
  // Starts at 2, one for the running thread and one for the handle, so neither ThreadEntry nor
  // Close needs to know which comes last.
  std::atomic<int> references{2};
  uint32_t id;
};

// Ids begin at 1 because 0 in current_thread_id marks a thread that has none yet.
std::atomic<uint32_t> next_thread_id{1};
thread_local uint32_t current_thread_id = 0;

void Release(ThreadControl* control) {
  // fetch_sub returns the count before the subtraction, so 1 means that the last reference has
  // just gone.
  if (control->references.fetch_sub(1) == 1) {
    close(control->done_fd);
    delete control;
  }
}

void* ThreadEntry(void* raw) {
  auto* control = static_cast<ThreadControl*>(raw);
  current_thread_id = control->id;
  control->routine(control->arg);
  // The flag must be up before the descriptor becomes readable: WaitAll tests the flag again when
  // poll wakes it, and in the other order could find it still false and spin.
  control->finished.store(true);
  const uint64_t one = 1;
  (void)!write(control->done_fd, &one, sizeof one);
  // Has to be the last use of control, which is freed here if the handle was closed earlier.
  Release(control);
  return nullptr;
}

}  // namespace

WaitResult Waitable::Wait(uint32_t timeout_ms) {
  Waitable* self = this;
  const int index = WaitAny(&self, 1, timeout_ms);
  return index == 0 ? WaitResult::kSignaled
                    : index == -1 ? WaitResult::kTimeout : WaitResult::kFailed;
}

int WaitAny(Waitable* const* items, int count, uint32_t timeout_ms) {
  pollfd fds[64];
  // fds has room for 64 entries, so a larger count fails rather than overrunning it.
  if (count <= 0 || count > 64) return -2;
  for (int i = 0; i < count; ++i) {
    if (!items[i]->valid()) return -2;
    fds[i] = {static_cast<int>(items[i]->native_handle()), POLLIN, 0};
  }
  const int64_t deadline = timeout_ms == kInfinite ? 0 : MonotonicMs() + timeout_ms;
  for (;;) {
    int wait = -1;
    if (timeout_ms != kInfinite) {
      // Computed afresh on each pass: if a signal interrupts a 100 ms wait after 30 ms, the next
      // poll gets about 70.
      const int64_t left = deadline - MonotonicMs();
      // poll takes an int: a longer wait goes in slices (kInfinite aside,
      // a time-out may be up to 49 days).
      wait = left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
    }
    const int ready = poll(fds, static_cast<nfds_t>(count), wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return -2;
    }
    for (int i = 0; i < count; ++i) {
      if ((fds[i].revents & (POLLERR | POLLNVAL)) != 0) return -2;
      if ((fds[i].revents & POLLIN) == 0) continue;
      // A manual-reset object stays set for other waiters. An auto-reset one counts only if this
      // thread's read got the signal; otherwise the scan goes on with the next item.
      if (!items[i]->auto_reset() || Consume(fds[i].fd)) return i;
    }
    // Time-out is reported only after a poll that had no time left. When a longer poll or an
    // INT_MAX slice runs out, the next pass works out the rest and looks once more.
    if (ready == 0 && wait == 0) return -1;
  }
}

Event::Event(Mode mode, bool initially_set) {
  auto_reset_ = mode == Mode::kAutoReset;
  // eventfd returns -1 on failure, which equals kNoHandle, so valid() then reports false. Consume
  // and Reset rely on EFD_NONBLOCK, as they may read a counter that is 0.
  handle_ = eventfd(initially_set ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
}

Event::~Event() {
  if (valid()) close(static_cast<int>(handle_));
}

bool Event::Set() {
  if (!valid()) return false;
  // A set event stays set once: reading drains the counter in one go.
  const uint64_t one = 1;
  return write(static_cast<int>(handle_), &one, sizeof one) == sizeof one;
}

bool Event::Reset() {
  if (!valid()) return false;
  // Resetting an event that is not set makes this read fail at once, which is ignored: the event
  // is unset either way.
  uint64_t value;
  (void)!read(static_cast<int>(handle_), &value, sizeof value);
  return true;
}

// The spin count has no effect here. The mutex is built inside storage_, and the assertion stops
// the build if it does not fit. A default mutex is not recursive, so a thread must not enter a
// lock it already holds.
Lock::Lock(uint32_t) {
  static_assert(sizeof(pthread_mutex_t) <= sizeof storage_);
  valid_ = pthread_mutex_init(reinterpret_cast<pthread_mutex_t*>(storage_), nullptr) == 0;
}

Lock::~Lock() {
  if (valid_) pthread_mutex_destroy(reinterpret_cast<pthread_mutex_t*>(storage_));
}

void Lock::Enter() { pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(storage_)); }
bool Lock::TryEnter() {
  return pthread_mutex_trylock(reinterpret_cast<pthread_mutex_t*>(storage_)) == 0;
}
void Lock::Leave() { pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(storage_)); }

// No thread is ever killed on Linux, so a plain mutex is owner-safe here.
OwnerSafeLock::OwnerSafeLock() {
  pthread_mutex_init(reinterpret_cast<pthread_mutex_t*>(storage_), nullptr);
}
OwnerSafeLock::~OwnerSafeLock() {
  pthread_mutex_destroy(reinterpret_cast<pthread_mutex_t*>(storage_));
}
void OwnerSafeLock::Enter() { pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(storage_)); }
void OwnerSafeLock::Leave() {
  pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(storage_));
}

Thread::~Thread() { Close(); }

bool Thread::Start(Routine routine, void* arg, uint32_t* id) {
  if (native_ != nullptr) return false;
  auto* control = new (std::nothrow) ThreadControl;
  if (control == nullptr) return false;
  control->routine = routine;
  control->arg = arg;
  control->done_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (control->done_fd < 0) {
    delete control;
    return false;
  }
  // The id is known before the thread runs, as the creator records it first.
  control->id = next_thread_id.fetch_add(1);
  *id = control->id;
  if (pthread_create(&control->thread, nullptr, ThreadEntry, control) != 0) {
    // No thread exists to drop the second reference, so the block is deleted directly; one Release
    // would leave the count at 1.
    close(control->done_fd);
    delete control;
    return false;
  }
  native_ = control;
  return true;
}

bool Thread::IsRunning() const {
  return native_ != nullptr && !static_cast<ThreadControl*>(native_)->finished.load();
}

bool Thread::Terminate() { return false; }

void Thread::Close() {
  if (native_ == nullptr) return;
  auto* control = static_cast<ThreadControl*>(native_);
  // A finished thread has at most its last few steps to go, so the join is brief. A running one is
  // detached, so that its resources are freed when it ends. This must come before Release, which
  // may free the block holding the pthread_t.
  if (control->finished.load()) {
    pthread_join(control->thread, nullptr);
  } else {
    pthread_detach(control->thread);
  }
  native_ = nullptr;
  Release(control);
}

// Waits for the threads one after another against a single deadline; the order does not matter
// because all must end. Handles without a thread count as ended.
bool Thread::WaitAll(Thread* const* threads, int count, uint32_t timeout_ms) {
  const int64_t deadline = timeout_ms == kInfinite ? 0 : MonotonicMs() + timeout_ms;
  for (int i = 0; i < count; ++i) {
    if (threads[i]->native_ == nullptr) continue;
    auto* control = static_cast<ThreadControl*>(threads[i]->native_);
    while (!control->finished.load()) {
      int wait = -1;
      if (timeout_ms != kInfinite) {
        const int64_t left = deadline - MonotonicMs();
        if (left <= 0) return false;
        wait = left > INT_MAX ? INT_MAX : static_cast<int>(left);
      }
      pollfd fd{control->done_fd, POLLIN, 0};
      if (poll(&fd, 1, wait) < 0 && errno != EINTR) return false;
    }
  }
  return true;
}

uint32_t CurrentThreadId() {
  // A thread that Start did not create, such as the main thread, draws an id on its first call,
  // from the same counter that Start uses.
  if (current_thread_id == 0) current_thread_id = next_thread_id.fetch_add(1);
  return current_thread_id;
}

void SleepMs(uint32_t ms) {
  if (ms == kInfinite) {
    // pause returns after each handled signal, hence the loop.
    for (;;) pause();
  }
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
  // On a signal nanosleep stores the unslept rest in left, so the next round sleeps only that.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace tovrin
