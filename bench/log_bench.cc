// Cost of one log entry written to a real file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/paths.h"
#include "log/log.h"

namespace {

void BM_LogWriterShortEntry(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "tovrin-bench.log";
  std::filesystem::remove(path);
  tovrin::LogPath = path.u16string();
  tovrin::OpenLog();
  for (auto _ : state) {
    tovrin::LogWriter({u"  ", u"unknow value '", u"abc", u"' in line", 12});
  }
  tovrin::CloseLog();
  std::filesystem::remove(path);
}
BENCHMARK(BM_LogWriterShortEntry);

}  // namespace
