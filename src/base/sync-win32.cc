/*
 * Maps events, locks, threads and waits onto Win32 kernel objects and critical sections. Handles
 * are kept as integers or untyped pointers and cast back at each call, and the system's wait
 * results are translated into the shared result codes. A new thread receives its routine in a
 * small heap block that its entry function frees, so a handle may be closed while its thread runs.
 */
#include <windows.h>

#include <new>

#include "base/sync.h"

namespace tovrin {
namespace {

HANDLE Native(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

struct ThreadStart {
  Thread::Routine routine;
  void* arg;
};

DWORD WINAPI ThreadEntry(LPVOID raw) {
  // Copied and freed before the routine runs, so a thread terminated inside its routine leaves no
  // block behind.
  const ThreadStart start = *static_cast<ThreadStart*>(raw);
  delete static_cast<ThreadStart*>(raw);
  start.routine(start.arg);
  return 0;
}

}  // namespace

WaitResult Waitable::Wait(uint32_t timeout_ms) {
  // The system resets an auto-reset event as part of a successful wait, so no separate step has to
  // take the signal.
  switch (WaitForSingleObject(Native(handle_), timeout_ms)) {
    case WAIT_OBJECT_0: return WaitResult::kSignaled;
    case WAIT_TIMEOUT: return WaitResult::kTimeout;
    default: return WaitResult::kFailed;
  }
}

int WaitAny(Waitable* const* items, int count, uint32_t timeout_ms) {
  HANDLE handles[MAXIMUM_WAIT_OBJECTS];
  if (count <= 0 || count > MAXIMUM_WAIT_OBJECTS) return -2;
  for (int i = 0; i < count; ++i) handles[i] = Native(items[i]->native_handle());
  const DWORD outcome = WaitForMultipleObjects(static_cast<DWORD>(count), handles, FALSE, timeout_ms);
  // A satisfied wait returns WAIT_OBJECT_0 plus the lowest signalled index: with three objects,
  // offsets 0 to 2 are indexes, and other values mean time-out or failure.
  if (outcome < WAIT_OBJECT_0 + static_cast<DWORD>(count)) return static_cast<int>(outcome - WAIT_OBJECT_0);
  return outcome == WAIT_TIMEOUT ? -1 : -2;
}

Event::Event(Mode mode, bool initially_set) {
  auto_reset_ = mode == Mode::kAutoReset;
  HANDLE event = CreateEventW(nullptr, auto_reset_ ? FALSE : TRUE, initially_set ? TRUE : FALSE, nullptr);
  // CreateEventW reports failure as null, but valid() compares with kNoHandle, which is -1, so
  // null has to be translated.
  handle_ = event == nullptr ? kNoHandle : reinterpret_cast<intptr_t>(event);
}

Event::~Event() {
  if (valid()) CloseHandle(Native(handle_));
}

bool Event::Set() { return valid() && SetEvent(Native(handle_)) != 0; }
bool Event::Reset() { return valid() && ResetEvent(Native(handle_)) != 0; }

Lock::Lock(uint32_t spin_count) {
  // The critical section is built in place inside storage_, so the build must stop if it does not
  // fit.
  static_assert(sizeof(CRITICAL_SECTION) <= sizeof storage_);
  valid_ = InitializeCriticalSectionAndSpinCount(reinterpret_cast<CRITICAL_SECTION*>(storage_),
                                                 spin_count) != 0;
}

Lock::~Lock() {
  if (valid_) DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_));
}

// The owning thread may enter again without blocking, but must then leave as many times as it
// entered.
void Lock::Enter() { EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }
bool Lock::TryEnter() {
  return TryEnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)) != 0;
}
void Lock::Leave() { LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }

// A kernel mutex: when its owner is terminated the next wait gets it,
// reported as abandoned, instead of blocking for ever.
OwnerSafeLock::OwnerSafeLock() {
  *reinterpret_cast<HANDLE*>(storage_) = CreateMutexW(nullptr, FALSE, nullptr);
}
OwnerSafeLock::~OwnerSafeLock() {
  HANDLE mutex = *reinterpret_cast<HANDLE*>(storage_);
  if (mutex != nullptr) CloseHandle(mutex);
}
void OwnerSafeLock::Enter() {
  HANDLE mutex = *reinterpret_cast<HANDLE*>(storage_);
  // A wait that ends as abandoned gives ownership just as a normal one does, so both count as
  // entered.
  if (mutex != nullptr) WaitForSingleObject(mutex, INFINITE);
}
void OwnerSafeLock::Leave() {
  HANDLE mutex = *reinterpret_cast<HANDLE*>(storage_);
  // Only the thread that owns the mutex can release it, so Enter and Leave must be called on the
  // same thread.
  if (mutex != nullptr) ReleaseMutex(mutex);
}

Thread::~Thread() { Close(); }

bool Thread::Start(Routine routine, void* arg, uint32_t* id) {
  if (native_ != nullptr) return false;
  auto* start = new (std::nothrow) ThreadStart{routine, arg};
  if (start == nullptr) return false;
  DWORD thread_id = 0;
  HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, start, 0, &thread_id);
  if (thread == nullptr) {
    // No thread was created to take the block over, so it is still owned here.
    delete start;
    return false;
  }
  *id = thread_id;
  native_ = thread;
  return true;
}

bool Thread::IsRunning() const {
  DWORD code = 0;
  // The exit code reads STILL_ACTIVE until the thread ends. ThreadEntry and Terminate both end it
  // with 0, so an ended thread is not mistaken for a running one.
  return native_ != nullptr && GetExitCodeThread(static_cast<HANDLE>(native_), &code) != 0 &&
         code == STILL_ACTIVE;
}

bool Thread::Terminate() {
  // The thread gets no chance to leave a Lock it holds or to clean up. The handle stays open, so
  // Close is still needed.
  return native_ != nullptr && TerminateThread(static_cast<HANDLE>(native_), 0) != 0;
}

void Thread::Close() {
  if (native_ == nullptr) return;
  CloseHandle(static_cast<HANDLE>(native_));
  native_ = nullptr;
}

bool Thread::WaitAll(Thread* const* threads, int count, uint32_t timeout_ms) {
  HANDLE handles[MAXIMUM_WAIT_OBJECTS];
  int n = 0;
  for (int i = 0; i < count && n < MAXIMUM_WAIT_OBJECTS; ++i) {
    if (threads[i]->native_ != nullptr) handles[n++] = static_cast<HANDLE>(threads[i]->native_);
  }
  // The system call fails for zero handles, so having nothing to wait for is answered here as
  // success.
  if (n == 0) return true;
  return WaitForMultipleObjects(static_cast<DWORD>(n), handles, TRUE, timeout_ms) < WAIT_OBJECT_0 + n;
}

uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

void SleepMs(uint32_t ms) { Sleep(ms); }

}  // namespace tovrin
