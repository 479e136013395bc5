// Cost of expanding one writetolog text: with a date, a time and the
// errorlevel read from the real clock, and a text of literals only. As in
// the running service, the due timer watches the zone's folder, so that
// local times follow a change of zone without looking at its file.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "log/expand_text.h"
#include "sched/wake_timer.h"

namespace {

bool NoMixer(uint32_t&) { return false; }

// 100 characters each.
constexpr char16_t kWithCodes[] =
    u"backup run %e at %D{yyyy'-'MM'-'dd} %T{HH':'mm':'ss}: copied all the files to the server shares: ok.";
constexpr char16_t kLiteralOnly[] =
    u"backup finished: all files were copied to the server share and checked, nothing at all was left out.";
static_assert(sizeof(kWithCodes) / sizeof(char16_t) - 1 == 100);
static_assert(sizeof(kLiteralOnly) / sizeof(char16_t) - 1 == 100);

void ExpandRepeatedly(benchmark::State& state, tovrin::TextView input) {
  const tovrin::WakeTimer due_timer;
  tovrin::LocalExpansionSources sources(NoMixer);
  const tovrin::ExpansionStatus status{1, 0};
  for (auto _ : state) {
    tovrin::ExpandedText text = tovrin::ExpandText(&status, input, sources);
    benchmark::DoNotOptimize(text);
  }
}

void BM_ExpandTextDateTimeErrorlevel(benchmark::State& state) { ExpandRepeatedly(state, kWithCodes); }
BENCHMARK(BM_ExpandTextDateTimeErrorlevel);

void BM_ExpandTextLiteralOnly(benchmark::State& state) { ExpandRepeatedly(state, kLiteralOnly); }
BENCHMARK(BM_ExpandTextLiteralOnly);

}  // namespace
