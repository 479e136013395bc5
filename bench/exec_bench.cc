// Time from DispatchTask to the first step of the task: with an idle
// resident worker (no thread created) and with a one-shot worker created for
// the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "base/sync.h"
#include "config/configuration.h"
#include "config/keywords.h"
#include "exec/interpreter.h"
#include "exec/worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<Clock::rep> first_step_at{0};
tovrin::Event* first_step_reached = nullptr;

void FirstStep(tovrin::TaskContext& context, uintptr_t) {
  first_step_at.store(Clock::now().time_since_epoch().count());
  first_step_reached->Set();
  context.errorlevel = 0;
}

// The pool's objects as the service main makes them, and a configuration of
// one task whose first step stamps the time.
class BenchPool {
 public:
  explicit BenchPool(uint32_t wait_threads) : saved_(tovrin::TheConfiguration) {
    std::copy(tovrin::KeywordTable, tovrin::KeywordTable + tovrin::kKeywordCount, rows_);
    rows_[tovrin::kKwBeep].handler = FirstStep;
    tovrin::SetCommandTable(rows_);
    first_step_reached = &reached_;
    step_ = {static_cast<uint32_t>(tovrin::kKwBeep), 0};
    task_.name = name_;
    task_.flags = 0;  // no log lines
    task_.step_count = 1;
    task_.steps = &step_;
    tovrin::TheConfiguration.TaskTable = &task_;
    tovrin::TheConfiguration.TaskCount = 1;
    tovrin::TheConfiguration.WaitThreads = wait_threads;
    tovrin::ThePool.TerminateEvent = &terminate_;
    tovrin::ThePool.WorkEvent = &work_;
    tovrin::ThePool.HandOffEvent = &hand_off_;
    tovrin::ThePool.PoolLock = &lock_;
    tovrin::StartIdleWorkers();
  }

  ~BenchPool() {
    tovrin::StopAllWorkers(5000);
    tovrin::ThePool.TerminateEvent = nullptr;
    tovrin::ThePool.WorkEvent = nullptr;
    tovrin::ThePool.HandOffEvent = nullptr;
    tovrin::ThePool.PoolLock = nullptr;
    tovrin::TheConfiguration = saved_;
    tovrin::SetCommandTable(nullptr);
    first_step_reached = nullptr;
  }

  // Times one dispatch after `ready` holds (not timed).
  template <typename Ready>
  void Measure(benchmark::State& state, Ready ready) {
    for (auto _ : state) {
      while (!ready()) std::this_thread::yield();
      const Clock::time_point start = Clock::now();
      tovrin::DispatchTask(0);
      reached_.Wait(tovrin::kInfinite);
      const auto elapsed = Clock::duration(first_step_at.load()) - start.time_since_epoch();
      state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
  }

  static uint32_t WorkerCount() {
    tovrin::ThePool.PoolLock->Enter();
    const uint32_t count = tovrin::ThePool.WorkerCount;
    tovrin::ThePool.PoolLock->Leave();
    return count;
  }

 private:
  tovrin::Keyword rows_[tovrin::kKeywordCount];
  char16_t name_[6] = u"bench";
  tovrin::Step step_;
  tovrin::Task task_;
  tovrin::Configuration saved_;
  tovrin::Event reached_{tovrin::Event::Mode::kAutoReset, false};
  tovrin::Event terminate_{tovrin::Event::Mode::kManualReset, false};
  tovrin::Event work_{tovrin::Event::Mode::kAutoReset, false};
  tovrin::Event hand_off_{tovrin::Event::Mode::kAutoReset, true};
  tovrin::Lock lock_{3000};
};

void BM_DispatchToIdleResidentWorker(benchmark::State& state) {
  BenchPool pool(1);
  // The worker of the previous run is waiting again.
  pool.Measure(state, [] { return tovrin::ThePool.IdleWorkerCount.load() == 1; });
}
BENCHMARK(BM_DispatchToIdleResidentWorker)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DispatchToOneShotWorker(benchmark::State& state) {
  BenchPool pool(0);
  // The worker of the previous run has left the pool.
  pool.Measure(state, [] { return BenchPool::WorkerCount() == 0; });
}
BENCHMARK(BM_DispatchToOneShotWorker)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
