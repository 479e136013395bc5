// `halvo import` of a large crontab: 10,000 lines of entries with names,
// shortcuts, quoting and % in commands, variable lines and comments, in the
// user's form and in the system's (each user looked up).
#include <benchmark/benchmark.h>

#include <string>

#include "front/crontab_import.h"

namespace {

constexpr int kLines = 10'000;

std::string Crontab(bool system) {
  // The leading space belongs to the value, so one concatenation serves both forms: the system
  // form gets a user field before the command, the user form gets nothing.
  const std::string user = system ? " root" : "";
  std::string text = "SHELL=/bin/bash\nPATH=/usr/local/bin:/usr/bin:/bin\nMAILTO=admin\n";
  int lines = 3;
  // Groups are added whole, so the text ends a little past the limit: 3 + 1,429 * 7 = 10,006
  // lines.
  for (int i = 0; lines < kLines; ++i) {
    const std::string n = std::to_string(i);
    text += "# job group " + n + "\n";
    text += "*/5 9-17 * * mon-fri" + user + " /usr/local/bin/poll --id " + n + " >/dev/null 2>&1\n";
    text += "30 2 1,15 jan,jul *" + user + " tar czf \"/backup/home " + n + ".tgz\" /home/u" + n + "\n";
    text += "@daily" + user + " find /tmp -name 'x" + n + "*' -mtime +7 -delete\n";
    // In a crontab a bare % ends the command and starts its input; the backslash keeps it in the
    // date format. Day 7 is Sunday, as 0 is.
    text += "0 0 * * 7" + user + " date +\\%F >> /var/log/weekly" + n + ".log\n";
    text += "15 3 * * 5-7" + user + " printf '%s\\n' \"$HOME\" | logger -t job" + n + "\n";
    text += "\n";
    // Must equal the line breaks added above, the blank line included; the \\n given to printf is
    // not one.
    lines += 7;
  }
  return text;
}

void Import(benchmark::State& state, bool system) {
  // Built before the loop, so that only the import is timed.
  const std::string text = Crontab(system);
  for (auto _ : state) {
    const tovrin::CrontabImport result =
        tovrin::ImportCrontab(text, system ? tovrin::CrontabForm::kSystem : tovrin::CrontabForm::kUser);
    benchmark::DoNotOptimize(result.configuration.data());
  }
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLines, benchmark::Counter::kIsRate);
}

void BM_Import10kLines(benchmark::State& state) { Import(state, false); }
BENCHMARK(BM_Import10kLines)->Unit(benchmark::kMillisecond);

void BM_Import10kLinesSystemForm(benchmark::State& state) { Import(state, true); }
BENCHMARK(BM_Import10kLinesSystemForm)->Unit(benchmark::kMillisecond);

}  // namespace
