// The run history's costs: a record beside the log entry a run already
// writes, and "halvo status" / "halvo history" on 10,000 jobs and a
// 100,000-record history (of which the newest part is read), and "halvo
// status" on a full history.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/local_time.h"
#include "base/paths.h"
#include "config/config_listing.h"
#include "config/configuration.h"
#include "exec/run.h"
#include "front/status_verb.h"
#include "history/run_history.h"
#include "history/run_history_reader.h"
#include "log/log.h"

namespace {

namespace fs = std::filesystem;
using namespace tovrin;

constexpr FileTime kT0 = 134'000'000'000'000'000;

fs::path Scratch(const char* name) {
  const fs::path path = fs::temp_directory_path() / name;
  fs::remove(path);
  fs::remove(path.string() + ".1");
  return path;
}

// The entry RunTask writes at a run's end when the task asks for it.
void BM_LogEntryTaskEnded(benchmark::State& state) {
  const fs::path path = Scratch("tovrin-bench-history.log");
  LogPath = path.u16string();
  OpenLog();
  for (auto _ : state) LogWriter({u"task", u" '", u"backup", u"' ended."});
  CloseLog();
  LogPath.reset();
  fs::remove(path);
}
BENCHMARK(BM_LogEntryTaskEnded);

// A run's record as the interpreter writes it: the clock, the encoding, the
// lock and one append (a rotation every ~14,000 records included).
void BM_RunRecordNoted(benchmark::State& state) {
  const fs::path path = Scratch("tovrin-bench-history.jsonl");
  OpenRunHistory(path.u16string());
  const JobKey key{"backup", "start 2026-12-17 03:00:00 period 3600 cron none", ""};
  Task task{};
  char16_t name[] = u"backup";
  task.name = name;
  for (auto _ : state) {
    Run run(task, JobRunOrigin(1, kT0, nullptr, &key));
    run.start = CurrentUtc();
    FinishRun(run, RunEnding::kToEnd);
  }
  CloseRunHistory();
  fs::remove(path);
  fs::remove(path.string() + ".1");
}
BENCHMARK(BM_RunRecordNoted);

// The encoding alone: the JSON line of a typical record.
void BM_EncodeRunRecord(benchmark::State& state) {
  RunRecord r;
  r.job = 12;
  r.task = "backup";
  r.schedule = "start none period none cron 30 2 * * *";
  r.due = kT0;
  r.start = kT0 + 120'000;
  r.end = kT0 + 12'345'678;
  for (auto _ : state) benchmark::DoNotOptimize(EncodeRunRecord(r));
}
BENCHMARK(BM_EncodeRunRecord);

// A configuration of 10,000 jobs, half periodic, half by cron, each with a
// task of its own, and a history of 10 records per job.
struct BigSetup {
  fs::path conf = Scratch("tovrin-bench-10000.conf");
  fs::path runs = Scratch("tovrin-bench-100000.jsonl");

  BigSetup() {
    {
      std::ofstream out(conf);
      for (int i = 0; i < 10000; ++i) {
        out << "task t" << i << " {\n  writetolog x\n}\njob {\n  task t" << i << "\n";
        if (i % 2 == 0) {
          out << "  starttime 2026-01-01 00:00:00\n  period " << 60 + i << "\n}\n";
        } else {
          out << "  crontime " << i % 60 << " " << i % 24 << " * * *\n}\n";
        }
      }
    }
    ConfPath = conf.u16string();
    ReadConfiguration();
    ConfPath.reset();
    std::string bytes;
    for (int round = 0; round < 10; ++round) {
      for (uint32_t j = 0; j < TheConfiguration.JobCount; ++j) {
        RunRecord r;
        r.job = j + 1;
        r.task = Utf16ToUtf8(TheConfiguration.TaskTable[TheConfiguration.JobTable[j].task].name);
        r.schedule = Utf16ToUtf8(JobScheduleText(TheConfiguration.JobTable[j]));
        r.due = kT0 + round * 36'000'000'000LL;
        r.start = r.due + 120'000;
        r.end = r.start + 12'345'678;
        r.result = round;
        bytes += EncodeRunRecord(r);
      }
    }
    FreeConfiguration();
    std::ofstream(runs, std::ios::binary) << bytes;
  }
  ~BigSetup() {
    fs::remove(conf);
    fs::remove(runs);
  }
};

// Standard output goes to /dev/null while the verbs run.
struct Silenced {
  int saved = dup(1);
  Silenced() {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~Silenced() {
    dup2(saved, 1);
    close(saved);
  }
};

void BM_StatusTenThousandJobsHundredThousandRecords(benchmark::State& state) {
  BigSetup setup;
  const std::vector<Text> args = {u"-c" + setup.conf.u16string(), u"-r" + setup.runs.u16string()};
  state.counters["history_MB"] = static_cast<double>(fs::file_size(setup.runs)) / 1e6;
  Silenced silenced;
  for (auto _ : state) benchmark::DoNotOptimize(RunStatusVerb(args));
}
BENCHMARK(BM_StatusTenThousandJobsHundredThousandRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading alone, both files' lines decoded.
void BM_ReadHundredThousandRecords(benchmark::State& state) {
  BigSetup setup;
  for (auto _ : state) benchmark::DoNotOptimize(ReadRunHistory(setup.runs.u16string()).records.size());
}
BENCHMARK(BM_ReadHundredThousandRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HistoryLastTwentyOfHundredThousandRecords(benchmark::State& state) {
  BigSetup setup;
  const std::vector<Text> args = {u"-r" + setup.runs.u16string(), u"--task=t4242"};
  Silenced silenced;
  for (auto _ : state) benchmark::DoNotOptimize(RunHistoryVerb(args));
}
BENCHMARK(BM_HistoryLastTwentyOfHundredThousandRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

// "halvo status" as an administrator runs it on a service that has kept its
// history for long: ten jobs, NAME.1 and NAME both at the rotation limit
// (about 28,000 records). Each file is read whole, as the reading bound
// (the rotation limit per file) allows.
void BM_StatusFullHistory(benchmark::State& state) {
  const fs::path conf = Scratch("tovrin-bench-ten.conf");
  const fs::path runs = Scratch("tovrin-bench-full.jsonl");
  {
    std::ofstream out(conf);
    for (int i = 0; i < 10; ++i) {
      out << "task t" << i << " {\n  writetolog x\n}\njob {\n  task t" << i
          << "\n  starttime 2026-01-01 00:00:00\n  period " << 60 + i << "\n}\n";
    }
  }
  ConfPath = conf.u16string();
  ReadConfiguration();
  ConfPath.reset();
  for (const fs::path& file : {fs::path(runs.string() + ".1"), runs}) {
    std::string bytes;
    for (uint32_t n = 0;; ++n) {
      const uint32_t j = n % TheConfiguration.JobCount;
      RunRecord r;
      r.job = j + 1;
      r.task = Utf16ToUtf8(TheConfiguration.TaskTable[TheConfiguration.JobTable[j].task].name);
      r.schedule = Utf16ToUtf8(JobScheduleText(TheConfiguration.JobTable[j]));
      r.due = kT0 + n * 600'000'000LL;
      r.start = r.due + 120'000;
      r.end = r.start + 12'345'678;
      const std::string line = EncodeRunRecord(r);
      if (bytes.size() + line.size() > kRunHistoryLimit) break;
      bytes += line;
    }
    std::ofstream(file, std::ios::binary) << bytes;
  }
  FreeConfiguration();
  const std::vector<Text> args = {u"-c" + conf.u16string(), u"-r" + runs.u16string()};
  state.counters["history_MB"] =
      static_cast<double>(fs::file_size(runs) + fs::file_size(runs.string() + ".1")) / 1e6;
  {
    Silenced silenced;
    for (auto _ : state) benchmark::DoNotOptimize(RunStatusVerb(args));
  }
  fs::remove(conf);
  fs::remove(runs);
  fs::remove(runs.string() + ".1");
}
BENCHMARK(BM_StatusFullHistory)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
