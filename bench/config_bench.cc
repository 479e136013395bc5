// Read rate of large configurations, from the file to the compiled tables.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/paths.h"
#include "config/configuration.h"
#include "config/configuration_snapshot.h"
#include "front/check_verb.h"
#include "log/log.h"

namespace {

constexpr int kLines = 100'000;

// Drops the reader's log entries.
class NullSink : public tovrin::LogSink {
 public:
  void Write(const char16_t*, size_t) override {}
};

// Many small tasks, each with flow control, and a job for every other task:
// 100,000 lines in all.
std::string ManyTasks() {
  std::string text = "# generated\nwaitthreads 4\n";
  int lines = 2;
  for (int i = 0; lines + 25 <= kLines; ++i) {
    const std::string n = std::to_string(i);
    text += "task build" + n + " {\n"
            "  logend on\n"
            "  writetolog Build " + n + " started at %T, volume %v\\n\n"
            "  runappandwaitforclose \"C:\\Program Files\\Tools\\make.exe\" -C C:\\src\\project" + n + " all\n"
            "  if result != 0\n"
            "    beep 440,200\n"
            "    goto failed\n"
            "  endif\n"
            "  runapp notepad.exe C:\\logs\\build" + n + ".txt\n"
            "  sleep 1000\n"
            "  exit\n"
            ":failed\n"
            "  writetolog Build " + n + " failed with %r\n"
            "}\n"
            "job {\n"
            "  task build" + n + "\n"
            "  crontime */15 0-23 1,15 * 1-5\n"
            "  period 3600\n"
            "  resumeforrun off\n"
            "}\n"
            "; a comment line\n"
            "job nightly" + n + " {\n  task {\n    sleep 100\n  }\n  starttime 2030-01-01 00:00:00\n}\n";
    lines += 26;
  }
  while (lines++ < kLines) text += "\n";
  return text;
}

// One task as long as a task may be: the worst case for a growing step array.
std::string OneLongTask() {
  std::string text = "task long {\n";
  for (int i = 0; i < 65'534 / 2; ++i) text += "  if errorlevel 0\n  runapp x.exe\n  endif\n";
  return text + "}\n";
}

void ReadFile(benchmark::State& state, const std::string& text, const char* name) {
  const auto path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path, std::ios::binary) << text;
  tovrin::ConfPath = path.u16string();
  NullSink sink;
  tovrin::OpenLogToSink(&sink);
  for (auto _ : state) {
    tovrin::ReadConfiguration();
    benchmark::DoNotOptimize(tovrin::TheConfiguration.TaskCount);
    state.PauseTiming();
    tovrin::FreeConfiguration();
    state.ResumeTiming();
  }
  tovrin::OpenLogToSink(nullptr);
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(std::count(text.begin(), text.end(), '\n')),
      benchmark::Counter::kIsRate);
}

void BM_Read100kLinesManyTasks(benchmark::State& state) {
  ReadFile(state, ManyTasks(), "tovrin-bench-many.conf");
}
BENCHMARK(BM_Read100kLinesManyTasks)->Unit(benchmark::kMillisecond);

// `halvo check` on the same file, as a whole: the read with the reader's
// warnings and hints looked for, the first selection that tells whether any
// job has a time left, and the freeing of the tables. Before it looked for
// warnings the check was the read of BM_Read100kLinesManyTasks and the
// freeing; it may take at most half as long again. The gnu form prints
// nothing for a clean file.
void BM_Check100kLinesManyTasks(benchmark::State& state) {
  const std::string text = ManyTasks();
  const auto path = std::filesystem::temp_directory_path() / "tovrin-bench-check.conf";
  std::ofstream(path, std::ios::binary) << text;
  const std::vector<tovrin::Text> arguments = {u"--format=gnu", u"-c" + path.u16string()};
  for (auto _ : state) {
    if (tovrin::RunCheckVerb(arguments) != tovrin::kCheckClean) state.SkipWithError("the file should check clean");
  }
  std::filesystem::remove(path);
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(std::count(text.begin(), text.end(), '\n')),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Check100kLinesManyTasks)->Unit(benchmark::kMillisecond);

void BM_ReadLongestTask(benchmark::State& state) { ReadFile(state, OneLongTask(), "tovrin-bench-long.conf"); }
BENCHMARK(BM_ReadLongestTask)->Unit(benchmark::kMillisecond);

constexpr int kTableRecords = 100'000;

// Table by table, 100,000 records each: what makes a table grow must not
// copy it once per record, nor any lookup search it whole.
std::string ManyTaskBlocks() {
  std::string text;
  for (int i = 0; i < kTableRecords; ++i) text += "task t" + std::to_string(i) + " {\nsleep 100\n}\n";
  return text;
}

std::string ManyJobs() {
  std::string text = "task t {\nsleep 100\n}\n";
  for (int i = 0; i < kTableRecords; ++i) text += "job {\ntask t\nperiod 60\n}\n";
  return text;
}

// Labels all at one step (a task holds at most 65,534 steps), each the
// target of a goto.
std::string ManyLabels() {
  std::string text = "task t {\n";
  for (int i = 0; i < kTableRecords; ++i) text += ":l" + std::to_string(i) + "\n";
  for (int i = 0; i < 60'000; i += 7) text += "goto l" + std::to_string(i * 13 % kTableRecords) + "\n";
  return text + "sleep 100\n}\n";
}

void BM_Read100kTasks(benchmark::State& state) { ReadFile(state, ManyTaskBlocks(), "tovrin-bench-tasks.conf"); }
BENCHMARK(BM_Read100kTasks)->Unit(benchmark::kMillisecond);

void BM_Read100kJobs(benchmark::State& state) { ReadFile(state, ManyJobs(), "tovrin-bench-jobs.conf"); }
BENCHMARK(BM_Read100kJobs)->Unit(benchmark::kMillisecond);

void BM_Read100kLabels(benchmark::State& state) { ReadFile(state, ManyLabels(), "tovrin-bench-labels.conf"); }
BENCHMARK(BM_Read100kLabels)->Unit(benchmark::kMillisecond);

}  // namespace

// A reload of 10,000 jobs: the read, then what a reload adds to it (each
// job's key, and which jobs of the running configuration it keeps). A run
// due during a reload waits for all of it.
void BM_Reload10kJobs(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 10'000; ++i) {
    text += "task t" + std::to_string(i) + " {\nsleep 100\n}\n";
    text += (i % 2 == 0 ? "job j" + std::to_string(i) + " {\n" : std::string("job {\n")) + "task t" +
            std::to_string(i) + "\nperiod " + std::to_string(60 + i) + "\n}\n";
  }
  const auto path = std::filesystem::temp_directory_path() / "tovrin-bench-reload.conf";
  std::ofstream(path, std::ios::binary) << text;
  tovrin::ConfPath = path.u16string();
  NullSink sink;
  tovrin::OpenLogToSink(&sink);
  tovrin::ReadConfiguration();
  const tovrin::ConfigurationSnapshot running = tovrin::TakeConfiguration();
  for (auto _ : state) {
    tovrin::ReadConfiguration();
    tovrin::ConfigurationSnapshot next = tovrin::TakeConfiguration();
    benchmark::DoNotOptimize(tovrin::KeptJobs(running->job_keys, next->job_keys));
    state.PauseTiming();
    next.reset();
    state.ResumeTiming();
  }
  tovrin::OpenLogToSink(nullptr);
  std::filesystem::remove(path);
}
BENCHMARK(BM_Reload10kJobs)->Unit(benchmark::kMillisecond);
