// How late tasks start: the service runs in this process with a periodic
// job of one second; for each run the time from the due moment to the
// task's start line (written right before its first step) is taken, next
// to the lateness of a bare absolute timer armed on a grid half a second
// apart from the job's, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "base/local_time.h"
#include "base/paths.h"
#include "base/sync.h"
#include "log/log.h"
#include "sched/wake_timer.h"
#include "service/service_host.h"
#include "service/service_main.h"

namespace tovrin {
namespace {

constexpr char16_t kStartLine[] = u"task 'tick' started.";

// Notes the clock when an entry that is the task's start line ends.
class StartLineClock : public LogSink {
 public:
  void Write(const char16_t* units, size_t count) override { entry_.append(units, count); }
  void EndEntry() override {
    const FileTime now = CurrentUtc();
    if (entry_.size() >= 20 && entry_.compare(entry_.size() - 20, 20, kStartLine) == 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      starts_.push_back(now);
    }
    entry_.clear();
  }
  std::vector<FileTime> starts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return starts_;
  }

 private:
  Text entry_;
  std::mutex mutex_;
  std::vector<FileTime> starts_;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1) + 0.5)];
}

void BM_TaskStartLateness(benchmark::State& state) {
  const int runs = static_cast<int>(state.range(0));
  setenv("TZ", "UTC", 1);
  const auto dir = std::filesystem::temp_directory_path() / "tovrin-latency-bench";
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    // The grid starts on a whole second two seconds ahead.
    const FileTime start = (CurrentUtc() / kTicksPerSecond + 2) * kTicksPerSecond;
    SystemTime local;
    UtcToLocal(start, &local);
    char when[64];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", local.year, local.month,
                  local.day, local.hour, local.minute, local.second);
    {
      std::ofstream conf(dir / "latency.conf");
      conf << "waitthreads 1\ntask tick {\n  sleep 100\n}\njob {\n  task tick\n  starttime " << when
           << "\n  period 1\n}\n";
    }
    ConfPath = (dir / "latency.conf").u16string();
    StartLineClock clock;
    OpenLogToSink(&clock);
    std::thread service([] { ServiceMain(); });

    // The bare timer, on its own grid half a second after the job's.
    std::vector<double> bare;
    WakeTimer timer;
    for (int k = 0; k < runs; ++k) {
      const FileTime due = start + k * kTicksPerSecond + kTicksPerSecond / 2;
      timer.Arm(due, false);
      timer.Wait(kInfinite);
      bare.push_back(static_cast<double>(CurrentUtc() - due) / 10.0);
    }
    SleepMs(700);
    ServiceControlHandler(kControlStop);
    service.join();
    OpenLogToSink(nullptr);

    std::vector<double> late;
    for (FileTime t : clock.starts()) {
      const FileTime due = start + ((t - start) / kTicksPerSecond) * kTicksPerSecond;
      late.push_back(static_cast<double>(t - due) / 10.0);
    }
    state.counters["task_runs"] = static_cast<double>(late.size());
    state.counters["task_p50_us"] = Percentile(late, 0.50);
    state.counters["task_p99_us"] = Percentile(late, 0.99);
    // The timer is armed 0.5 ms after the due moment (the selection's margin).
    state.counters["task_p50_after_armed_us"] = Percentile(late, 0.50) - 500;
    state.counters["task_p99_after_armed_us"] = Percentile(late, 0.99) - 500;
    state.counters["timer_p50_us"] = Percentile(bare, 0.50);
    state.counters["timer_p99_us"] = Percentile(bare, 0.99);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TaskStartLateness)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tovrin
