/*
 * Replaces command handlers, the log's sink and the global configuration so that tests can watch
 * tasks run. TestCommands installs a copy of the keyword table whose handlers note each call in a
 * shared Recorder before they act on the context. CapturedLog gathers log pieces into whole
 * entries, and both let a test thread wait for what worker threads produce. PoolObjects lends
 * hand-built tasks to the pool, and PoolTest takes everything down in an order that cannot leave a
 * blocked worker behind.
 */
#include "exec/exec_testing.h"

#include <algorithm>
#include <atomic>

#include "exec/interpreter.h"
#include "exec/sleep_command.h"
#include "exec/worker_pool.h"
#include "log/log.h"

namespace tovrin::testing {
namespace {

// `calls` is guarded by `mutex`, and `changed` announces its growth. The two events are borrowed
// from the TestCommands that made the recorder. `blocked` is atomic because it is raised outside
// the mutex.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<HandlerCall> calls;
  Event* release = nullptr;
  Event* sleeping = nullptr;
  std::atomic<uint32_t> blocked{0};
};

// Handlers receive only a context and an argument, so they find the recorder through this global.
// It holds one recorder, hence only one TestCommands may live at a time.
Recorder* recorder = nullptr;  // set while a TestCommands lives

// Copies the context's values as they are at the call, so handlers call it before changing them.
// The account texts are kept as pointers only and must outlive the reading of the calls.
void Record(int row, const TaskContext& context, uintptr_t argument) {
  std::lock_guard<std::mutex> hold(recorder->mutex);
  recorder->calls.push_back({row, argument, CurrentThreadId(), &context, context.errorlevel,
                             context.result, context.appuser, context.appdomain,
                             context.apppassword});
  recorder->changed.notify_all();
}

void SetResult(TaskContext& context, uintptr_t argument) {
  Record(kRowSetResult, context, argument);
  context.errorlevel = 0;
  context.result = static_cast<uint32_t>(argument);
}

void SetErrorlevel(TaskContext& context, uintptr_t argument) {
  Record(kRowSetErrorlevel, context, argument);
  context.errorlevel = static_cast<uint32_t>(argument);
}

// Leaves errorlevel and result as it finds them.
void Fail(TaskContext& context, uintptr_t argument) { Record(kRowFail, context, argument); }

void Succeed(TaskContext& context, uintptr_t argument) {
  Record(kRowSucceed, context, argument);
  context.errorlevel = 0;
}

// Does the same as Fail; what differs is its row, whose KeepsStatus the copied table retains.
void KeepStatus(TaskContext& context, uintptr_t argument) {
  Record(kRowKeepsStatus, context, argument);
}

// Leaves its own mark in the context (the how-manieth block it is) before
// it waits, so that the steps after it show whose context they see.
void Block(TaskContext& context, uintptr_t argument) {
  Record(kRowBlock, context, argument);
  context.errorlevel = 0;
  context.result = recorder->blocked.fetch_add(1) + 1;
  // Ends only through Release, not through a cut of the run. The event is manual-reset, so blocks
  // reached after the release pass at once.
  recorder->release->Wait(kInfinite);
}

void SleepSignal(TaskContext& context, uintptr_t argument) {
  Record(kRowSleepSignal, context, argument);
  // Set after the call is recorded but before the sleep begins, so a test woken by it may still be
  // slightly ahead of the wait.
  recorder->sleeping->Set();
  SleepCommand(context, argument);
}

}  // namespace

TestCommands::TestCommands() {
  // The whole table is copied first, so that only handlers change and the rows keep their other
  // properties.
  std::copy(KeywordTable, KeywordTable + kKeywordCount, rows_);
  rows_[kKwSleep].handler = SleepCommand;
  rows_[kRowSetResult].handler = SetResult;
  rows_[kRowSetErrorlevel].handler = SetErrorlevel;
  rows_[kRowFail].handler = Fail;
  rows_[kRowSucceed].handler = Succeed;
  rows_[kRowKeepsStatus].handler = KeepStatus;
  rows_[kRowBlock].handler = Block;
  rows_[kRowSleepSignal].handler = SleepSignal;
  rows_[kRowNotCarried].handler = nullptr;
  recorder = new Recorder;
  recorder->release = &release_;
  recorder->sleeping = &sleeping_;
  // Comes last, once the recorder and its events are in place for the first handler that runs.
  SetCommandTable(rows_);
}

// No handler may still be running here, since each one uses the recorder without checking it.
TestCommands::~TestCommands() {
  SetCommandTable(nullptr);
  delete recorder;
  recorder = nullptr;
}

std::vector<HandlerCall> TestCommands::Calls() {
  std::lock_guard<std::mutex> hold(recorder->mutex);
  return recorder->calls;
}

std::vector<uintptr_t> TestCommands::Arguments(int row) {
  std::vector<uintptr_t> arguments;
  for (const HandlerCall& call : Calls()) {
    if (call.row == row) arguments.push_back(call.argument);
  }
  return arguments;
}

void TestCommands::WaitForCalls(size_t count) {
  std::unique_lock<std::mutex> hold(recorder->mutex);
  // Has no time limit. It accepts more calls than asked for, because several may be recorded
  // before this thread wakes.
  recorder->changed.wait(hold, [count] { return recorder->calls.size() >= count; });
}

CapturedLog::CapturedLog() { OpenLogToSink(this); }
CapturedLog::~CapturedLog() { OpenLogToSink(nullptr); }

void CapturedLog::Write(const char16_t* units, size_t count) {
  std::lock_guard<std::mutex> hold(mutex_);
  current_.append(units, count);
}

void CapturedLog::EndEntry() {
  std::lock_guard<std::mutex> hold(mutex_);
  // The separator, then "DD-MM-YYYY HH:MM:SS - ".
  const size_t prefix = LogEntrySeparator().size() + 22;
  // The time prefix is 22 units: 10 for the date, 1 space, 8 for the time and 3 for the dash with
  // its spaces. An entry shorter than the whole prefix is kept uncut, as substr would throw on a
  // start past the end.
  entries_.push_back(current_.size() >= prefix ? current_.substr(prefix) : current_);
  current_.clear();
  changed_.notify_all();
}

std::vector<Text> CapturedLog::Entries() {
  std::lock_guard<std::mutex> hold(mutex_);
  return entries_;
}

int CapturedLog::Count(TextView text) {
  std::lock_guard<std::mutex> hold(mutex_);
  return static_cast<int>(std::count(entries_.begin(), entries_.end(), text));
}

void CapturedLog::WaitFor(TextView text) {
  std::unique_lock<std::mutex> hold(mutex_);
  // Looks at the entries already there before waiting, so a line logged earlier is not missed.
  changed_.wait(hold, [&] { return std::find(entries_.begin(), entries_.end(), text) != entries_.end(); });
}

// The task points into `name_` and `steps_` instead of owning copies, so the TestTask must outlive
// each use of its task.
TestTask::TestTask(TextView name, std::vector<Step> steps, uint32_t flags)
    : name_(name), steps_(std::move(steps)) {
  task_.name = name_.data();
  task_.flags = flags;
  task_.step_count = static_cast<uint32_t>(steps_.size());
  task_.steps = steps_.data();
}

Step Command(int row, uintptr_t argument) { return Step{static_cast<uint32_t>(row), argument}; }

Step Account(int row, const char16_t* text) {
  return Step{static_cast<uint32_t>(row), reinterpret_cast<uintptr_t>(text)};
}

// The mask keeps a target that is too large from spilling into the operator bits.
Step Flow(CompareOp op, bool use_result, uintptr_t operand, uint32_t target) {
  return Step{StepFlow | (static_cast<uint32_t>(op) << StepOpShift) | (use_result ? StepUseResult : 0) |
                  (target & StepTargetMask),
              operand};
}

Step Jump(uint32_t target) { return Flow(OpJump, false, 0, target); }

PoolObjects::PoolObjects(const std::vector<const Task*>& tasks, uint32_t wait_threads)
    : saved_(TheConfiguration) {
  // Copies the Task structs but not their names and steps, which stay with the caller. The table
  // is filled before its address is taken, since growing could move it.
  for (const Task* task : tasks) table_.push_back(*task);
  TheConfiguration.TaskTable = table_.data();
  TheConfiguration.TaskCount = static_cast<uint32_t>(table_.size());
  TheConfiguration.WaitThreads = wait_threads;
  EXPECT_TRUE(OpenPool());
  UseConfiguration(BorrowConfiguration(TheConfiguration));
}

PoolObjects::~PoolObjects() {
  // The pool borrows a configuration whose table lies in this object, so it is closed before the
  // old configuration returns.
  ClosePool();
  TheConfiguration = saved_;
}

// Needs an open pool, since the lock is reached through ThePool.
uint32_t LockedWorkerCount() {
  ThePool.PoolLock->Enter();
  const uint32_t count = ThePool.WorkerCount;
  ThePool.PoolLock->Leave();
  return count;
}

void PoolTest::TearDown() {
  // Blocked handlers must be let go first: the stop below waits without limit and would never
  // return while one still waits for the release.
  commands_.Release();
  if (pool_ && LockedWorkerCount() != 0) StopAllWorkers(kInfinite);
  pool_.reset();
}

// Meant for after the workers have been stopped, as the handles are read without the lock.
void PoolTest::ExpectEmptyPool() {
  EXPECT_EQ(LockedWorkerCount(), 0u);
  EXPECT_EQ(ThePool.IdleWorkerCount.load(), 0);
  EXPECT_FALSE(ThePool.TerminateEvent->IsSignaled());
  for (const Thread& handle : ThePool.WorkerHandles) EXPECT_FALSE(handle.started());
}

bool PoolTest::AnyTerminatedLine() {
  for (const Text& entry : log_.Entries()) {
    if (entry.find(u"terminated") != Text::npos) return true;
  }
  return false;
}

}  // namespace tovrin::testing
