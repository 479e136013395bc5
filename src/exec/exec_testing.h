// Helpers for the interpreter and worker pool tests: tasks built by hand,
// command rows with recording and blocking handlers, the pool's objects as
// the service main makes them, and the log captured in memory.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "base/sync.h"
#include "base/text.h"
#include "config/configuration.h"
#include "config/keywords.h"
#include "exec/task_context.h"
#include "log/log_entry.h"

namespace tovrin::testing {

// Rows whose handlers the test command table replaces. Each is a command row
// without KeepsStatus, except kRowKeepsStatus (writetolog).
inline constexpr int kRowSetResult = kKwBeep;          // errorlevel 0, result = argument
inline constexpr int kRowSetErrorlevel = kKwReboot;    // errorlevel = argument
inline constexpr int kRowFail = kKwLockWorkstation;    // records, stays failed
inline constexpr int kRowSucceed = kKwSuspend;         // records, errorlevel 0
inline constexpr int kRowKeepsStatus = kKwWriteToLog;  // records, KeepsStatus
inline constexpr int kRowBlock = kKwHibernate;         // records, waits for Release
inline constexpr int kRowSleepSignal = kKwShutdown;    // signals Sleeping, then sleeps
inline constexpr int kRowNotCarried = kKwEjectDevice;  // no handler

/// One call of a recording handler, as the handler saw the context.
struct HandlerCall {
  int row;
  uintptr_t argument;
  uint32_t thread;
  const TaskContext* context;
  uint32_t errorlevel;
  uint32_t result;
  const char16_t* appuser;
  const char16_t* appdomain;
  const char16_t* apppassword;
};

/// While it lives, command steps run the test handlers above (the other rows
/// as in KeywordTable) and their calls are recorded.
class TestCommands {
 public:
  TestCommands();
  ~TestCommands();
  TestCommands(const TestCommands&) = delete;
  TestCommands& operator=(const TestCommands&) = delete;

  /// Returns a copy of the calls so far, in the order they were made.
  std::vector<HandlerCall> Calls();
  /// Returns the arguments of the calls so far of `row`.
  std::vector<uintptr_t> Arguments(int row);
  /// Waits until `count` calls have been recorded.
  void WaitForCalls(size_t count);
  /// Lets every blocked and later kRowBlock handler return.
  void Release() { release_.Set(); }
  /// Set by a kRowSleepSignal handler just before it sleeps.
  Event& sleeping() { return sleeping_; }

 private:
  Keyword rows_[kKeywordCount];
  Event release_{Event::Mode::kManualReset, false};
  Event sleeping_{Event::Mode::kManualReset, false};
};

/// The entries written to the log while it lives, without their separator
/// and time prefix.
class CapturedLog : private LogSink {
 public:
  CapturedLog();
  ~CapturedLog() override;
  std::vector<Text> Entries();
  /// Returns how many entries equal `text`.
  int Count(TextView text);
  /// Waits until an entry equals `text`.
  void WaitFor(TextView text);

 private:
  void Write(const char16_t* units, size_t count) override;
  void EndEntry() override;
  std::mutex mutex_;
  std::condition_variable changed_;
  Text current_;
  std::vector<Text> entries_;
};

/// A task built by hand; the steps' texts belong to the caller.
class TestTask {
 public:
  TestTask(TextView name, std::vector<Step> steps, uint32_t flags = LogStart);
  TestTask(const TestTask&) = delete;
  TestTask& operator=(const TestTask&) = delete;
  const Task& task() const { return task_; }

 private:
  Text name_;
  std::vector<Step> steps_;
  Task task_;
};

/// Returns a command step of keyword row `row`.
Step Command(int row, uintptr_t argument = 0);
/// Returns a command step storing `text` (none when null) in an account slot.
Step Account(int row, const char16_t* text);
/// Returns a flow step: goes on with the next step when `op` holds for
/// errorlevel (or result) and `operand`, else at `target`.
Step Flow(CompareOp op, bool use_result, uintptr_t operand, uint32_t target);
/// Returns an unconditional jump to `target`.
Step Jump(uint32_t target);

/// While it lives, ThePool has its events and lock, as the service main opens them,
/// and TheConfiguration holds `tasks` (indexes as given) and `wait_threads`;
/// the pool runs them as its current configuration (borrowed).
class PoolObjects {
 public:
  PoolObjects(const std::vector<const Task*>& tasks, uint32_t wait_threads);
  ~PoolObjects();
  PoolObjects(const PoolObjects&) = delete;
  PoolObjects& operator=(const PoolObjects&) = delete;

 private:
  std::vector<Task> table_;
  Configuration saved_;
};

/// Returns ThePool.WorkerCount, read under PoolLock.
uint32_t LockedWorkerCount();

/// Polls `done` until it holds; the test run's time-out bounds a fault.
template <typename Condition>
void WaitUntil(Condition done) {
  while (!done()) SleepMs(1);
}

/// Pool tests: the log captured, the test handlers installed and, once
/// Start is called, the pool's objects and a configuration of `tasks`.
/// Whatever a failed test leaves running is released and stopped.
class PoolTest : public ::testing::Test {
 protected:
  // Long enough for any worker that ends by itself; it bounds only faults.
  static constexpr uint32_t kStopWait = 60000;

  void Start(const std::vector<const Task*>& tasks, uint32_t wait_threads) {
    pool_.emplace(tasks, wait_threads);
  }
  void TearDown() override;
  /// Expects the pool as StopAllWorkers leaves it: empty, TerminateEvent clear.
  void ExpectEmptyPool();
  /// Returns whether any log entry contains "terminated".
  bool AnyTerminatedLine();

  CapturedLog log_;
  TestCommands commands_;
  std::optional<PoolObjects> pool_;
};

}  // namespace tovrin::testing
