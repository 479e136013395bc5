// Events, locks, threads and waits with the contracts of the Win32 objects
// the service is built on: the Windows build uses those objects, the Linux
// build the same contracts on eventfd, poll and pthreads.
#pragma once

#include <cstdint>

namespace tovrin {

inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

enum class WaitResult { kSignaled, kTimeout, kFailed };

/// Something a thread can wait on: an event or a wake timer.
class Waitable {
 public:
  Waitable(const Waitable&) = delete;
  Waitable& operator=(const Waitable&) = delete;

  /// Whether the platform object was created.
  bool valid() const { return handle_ != kNoHandle; }

  /// Waits until signalled, at most `timeout_ms` (kInfinite: no limit); an
  /// auto-reset object is consumed by a successful wait.
  WaitResult Wait(uint32_t timeout_ms);

  /// Polls without waiting (consumes an auto-reset object that is set).
  bool IsSignaled() { return Wait(0) == WaitResult::kSignaled; }

  /// The platform object: a HANDLE on Windows, a file descriptor on Linux.
  intptr_t native_handle() const { return handle_; }
  bool auto_reset() const { return auto_reset_; }

 protected:
  static constexpr intptr_t kNoHandle = -1;
  Waitable() = default;
  ~Waitable() = default;
  intptr_t handle_ = kNoHandle;
  bool auto_reset_ = false;
};

/// Waits until one of `count` objects is signalled; returns its index (the
/// lowest when several are), -1 on time-out, -2 when the wait failed.
int WaitAny(Waitable* const* items, int count, uint32_t timeout_ms);

class Event : public Waitable {
 public:
  enum class Mode { kManualReset, kAutoReset };
  Event(Mode mode, bool initially_set);
  ~Event();
  bool Set();
  bool Reset();
};

/// A critical section: short holds, spinning before it sleeps.
class Lock {
 public:
  explicit Lock(uint32_t spin_count = 0);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  bool valid() const { return valid_; }
  void Enter();
  /// Enters only when no other thread holds the lock; true when entered.
  bool TryEnter();
  void Leave();

 private:
  alignas(16) unsigned char storage_[64];
  bool valid_ = false;
};

/// A lock that a thread terminated while holding it does not leave held, so
/// that what runs after a forced stop cannot hang on it.
class OwnerSafeLock {
 public:
  OwnerSafeLock();
  ~OwnerSafeLock();
  OwnerSafeLock(const OwnerSafeLock&) = delete;
  OwnerSafeLock& operator=(const OwnerSafeLock&) = delete;
  void Enter();
  void Leave();

 private:
  alignas(16) unsigned char storage_[64];
};

/// A thread of the process. The handle may be closed while the thread runs.
class Thread {
 public:
  using Routine = void (*)(void* arg);

  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  /// Moving hands the handle over (the pool keeps its entries packed).
  Thread(Thread&& other) noexcept : native_(other.native_) { other.native_ = nullptr; }
  Thread& operator=(Thread&& other) noexcept {
    if (this != &other) {
      Close();
      native_ = other.native_;
      other.native_ = nullptr;
    }
    return *this;
  }

  /// Starts `routine(arg)` at once; writes the new thread's id to `*id`
  /// before returning. False when the thread cannot be created.
  bool Start(Routine routine, void* arg, uint32_t* id);

  /// Whether a thread was started and has not ended yet.
  bool IsRunning() const;

  /// Ends a running thread at once. Only the Windows build can; false else.
  bool Terminate();

  /// Releases the handle; a running thread goes on on its own.
  void Close();

  bool started() const { return native_ != nullptr; }

  /// Waits until all `count` threads have ended, at most `timeout_ms`;
  /// true when they all ended.
  static bool WaitAll(Thread* const* threads, int count, uint32_t timeout_ms);

 private:
  void* native_ = nullptr;
};

/// Returns the id of the calling thread.
uint32_t CurrentThreadId();

/// Suspends the calling thread (kInfinite: for ever).
void SleepMs(uint32_t ms);

}  // namespace tovrin
