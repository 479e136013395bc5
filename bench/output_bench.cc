// A program that prints 100 MB as fast as it can: into a run's output (the
// pipe, the service's reader thread, the bounded keeper and the file at
// the run's end) next to the same program printing to /dev/null. The
// service's side is this process: the counters give its resident memory
// before the flood and the most it reached while the flood went on.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/text.h"
#include "commands/programs/launcher.h"
#include "commands/programs/run_program.h"
#include "exec/run_output.h"
#include "exec/task_context.h"
#include "history/run_history.h"

namespace {

constexpr long long kFloodBytes = 100'000'000;

const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("tovrin-output-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

tovrin::Text FloodLine() {
  const std::string helper =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "halvo_test_helper").string();
  return tovrin::Utf8ToUtf16("\"" + helper + "\" flood " + std::to_string(kFloodBytes));
}

// The resident memory of this process, in KiB.
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Samples the resident memory every few milliseconds while it lives.
class MemoryWatch {
 public:
  MemoryWatch() : before_(ResidentKiB()), most_(before_), thread_([this] {
    while (!done_.load()) {
      most_ = std::max(most_.load(), ResidentKiB());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }) {}
  ~MemoryWatch() { Stop(); }
  void Stop() {
    done_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  long before() const { return before_; }
  long most() const { return most_.load(); }

 private:
  std::atomic<bool> done_{false};
  long before_;
  std::atomic<long> most_;
  std::thread thread_;
};

void BM_FloodToDevNull(benchmark::State& state) {
  const tovrin::Text line = FloodLine();
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (auto _ : state) {
    tovrin::LaunchRequest request;
    request.command_line = line.c_str();
    request.mode = tovrin::WaitClose;
    request.streams.output = request.streams.error = null;
    const tovrin::LaunchOutcome outcome = tovrin::PlatformProcessLauncher().Launch(request);
    if (outcome.status != tovrin::LaunchStatus::kDone) state.SkipWithError("the helper did not run");
  }
  close(null);
  state.SetBytesProcessed(state.iterations() * kFloodBytes);
}
BENCHMARK(BM_FloodToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_FloodToRunOutput(benchmark::State& state) {
  const tovrin::Text line = FloodLine();
  tovrin::OpenRunHistory(tovrin::Utf8ToUtf16((Scratch() / "runs.jsonl").string()));
  long before = 0, most = 0;
  for (auto _ : state) {
    MemoryWatch watch;
    tovrin::RunOutput output;
    tovrin::TaskContext context;
    context.output = &output;
    tovrin::RunProgram(context, line.c_str(), tovrin::WaitClose);
    tovrin::RunRecord record;
    output.Finish(&record, 0, 1);
    watch.Stop();
    if (context.errorlevel != 0 || record.output_bytes != static_cast<uint64_t>(kFloodBytes)) {
      state.SkipWithError("the flood was not kept");
    }
    before = watch.before();
    most = std::max(most, watch.most());
  }
  tovrin::CloseRunHistory();
  std::filesystem::remove_all(Scratch());
  state.SetBytesProcessed(state.iterations() * kFloodBytes);
  state.counters["rss_before_KiB"] = static_cast<double>(before);
  state.counters["rss_most_KiB"] = static_cast<double>(most);
}
BENCHMARK(BM_FloodToRunOutput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
