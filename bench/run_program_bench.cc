// Time from DispatchTask to the first instruction of the program that the
// task's runappandwaitforclose starts (the helper stamps the steady clock at
// the start of its main), next to a bare posix_spawn and wait of the same
// helper, taken in turns in the same run. Both include the helper's own
// start-up up to main. The counters give the medians and their ratio.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <thread>

#include "base/sync.h"
#include "base/text.h"
#include "commands/command_table.h"
#include "config/keywords.h"
#include "exec/interpreter.h"
#include "exec/task_context.h"
#include "exec/worker_pool.h"
#include "one_task_pool.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("tovrin-run-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::string HelperPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "halvo_test_helper").string();
}

std::string StampPath() { return (Scratch() / "stamp").string(); }

// The nanoseconds of the steady clock the helper wrote at its start.
Clock::rep ReadStamp() {
  std::ifstream in(StampPath());
  long long ns = 0;
  in >> ns;
  return static_cast<Clock::rep>(ns);
}

tovrin::Event* task_done = nullptr;

void TaskDone(tovrin::TaskContext& context, uintptr_t) {
  context.errorlevel = 0;
  task_done->Set();
}

// The service's command table and one task: runappandwaitforclose of the
// helper, then a step that says the task has ended.
class BenchPool {
 public:
  BenchPool()
      : line_(u"\"" + tovrin::Utf8ToUtf16(HelperPath()) + u"\" stamp \"" + tovrin::Utf8ToUtf16(StampPath()) + u"\""),
        pool_(tovrin::CommandTable(), {{tovrin::kKwBeep, TaskDone}},
              {{static_cast<uint32_t>(tovrin::kKwRunAppAndWaitForClose), reinterpret_cast<uintptr_t>(line_.c_str())},
               {static_cast<uint32_t>(tovrin::kKwBeep), 0}},
              1) {
    task_done = &done_;
  }
  ~BenchPool() { task_done = nullptr; }
  // Dispatches the task once; the seconds from the dispatch to the
  // program's first instruction.
  double Once() {
    while (tovrin::ThePool.IdleWorkerCount.load() < 1) std::this_thread::yield();
    const Clock::time_point start = Clock::now();
    tovrin::DispatchTask(0);
    done_.Wait(tovrin::kInfinite);
    return std::chrono::duration<double>(Clock::duration(ReadStamp()) - start.time_since_epoch()).count();
  }

 private:
  std::u16string line_;
  tovrin::Event done_{tovrin::Event::Mode::kAutoReset, false};
  tovrin::bench::OneTaskPool pool_;
};

// Spawns the helper and waits for it; the seconds from the call to the
// program's first instruction.
double BareSpawnOnce() {
  static std::string helper = HelperPath();
  static std::string verb = "stamp";
  static std::string stamp = StampPath();
  char* argv[] = {helper.data(), verb.data(), stamp.data(), nullptr};
  const Clock::time_point start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return 0;
  waitpid(pid, nullptr, 0);
  return std::chrono::duration<double>(Clock::duration(ReadStamp()) - start.time_since_epoch()).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The two are taken in turns, so that both see the same load on the
// machine; the iteration time is the dispatch's.
void BM_DispatchToProgramStart(benchmark::State& state) {
  BenchPool pool;
  std::vector<double> dispatch, bare;
  for (auto _ : state) {
    bare.push_back(BareSpawnOnce());
    dispatch.push_back(pool.Once());
    state.SetIterationTime(dispatch.back());
  }
  state.counters["dispatch_median_us"] = Median(dispatch) * 1e6;
  state.counters["bare_spawn_median_us"] = Median(bare) * 1e6;
  state.counters["ratio"] = Median(dispatch) / Median(bare);
}
BENCHMARK(BM_DispatchToProgramStart)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
