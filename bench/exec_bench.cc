// Time from DispatchTask to the first step of the task: with an idle
// resident worker (no thread created) and with a one-shot worker created for
// the run. And the interpreter's own cost: a run of a task of ten commands
// on the calling thread, its verdict included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <vector>
#include <chrono>
#include <thread>

#include "base/sync.h"
#include "config/configuration.h"
#include "config/keywords.h"
#include "exec/interpreter.h"
#include "exec/task_context.h"
#include "exec/worker_pool.h"
#include "one_task_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<Clock::rep> first_step_at{0};
tovrin::Event* first_step_reached = nullptr;

void FirstStep(tovrin::TaskContext& context, uintptr_t) {
  first_step_at.store(Clock::now().time_since_epoch().count());
  first_step_reached->Set();
  context.errorlevel = 0;
}

// A pool whose one task's first step stamps the time.
class BenchPool {
 public:
  explicit BenchPool(uint32_t wait_threads)
      : pool_(tovrin::KeywordTable, {{tovrin::kKwBeep, FirstStep}},
              {{static_cast<uint32_t>(tovrin::kKwBeep), 0}}, wait_threads) {
    first_step_reached = &reached_;
  }
  ~BenchPool() { first_step_reached = nullptr; }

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

  static uint32_t WorkerCount() { return tovrin::bench::OneTaskPool::WorkerCount(); }

 private:
  tovrin::Event reached_{tovrin::Event::Mode::kAutoReset, false};
  tovrin::bench::OneTaskPool pool_;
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

void Succeed(tovrin::TaskContext& context, uintptr_t) { context.errorlevel = 0; }

// Ten commands that succeed, each with the status reset before it and the
// verdict looked at after it, as the service runs them.
void BM_RunTaskOfTenCommands(benchmark::State& state) {
  static tovrin::Keyword rows[tovrin::kKeywordCount];
  std::copy(std::begin(tovrin::KeywordTable), std::end(tovrin::KeywordTable), rows);
  rows[tovrin::kKwBeep].handler = Succeed;
  tovrin::SetCommandTable(rows);
  std::vector<tovrin::Step> steps(10, tovrin::Step{static_cast<uint32_t>(tovrin::kKwBeep), 0});
  char16_t name[] = u"ten";
  tovrin::Task task{};
  task.name = name;
  task.flags = 0;
  task.step_count = static_cast<uint32_t>(steps.size());
  task.steps = steps.data();
  for (auto _ : state) benchmark::DoNotOptimize(tovrin::RunTask(task));
  tovrin::SetCommandTable(nullptr);
}
BENCHMARK(BM_RunTaskOfTenCommands);

}  // namespace
