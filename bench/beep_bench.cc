// How long `beep 440,100` keeps its worker: the tone's 100 ms, the device's
// set-up and its drain. Runs against a private sound server (a null sink
// whose clock plays in real time), as the Linux sound tests do; the
// counter "over_ms" is the time beyond the tone's own duration.
#include <benchmark/benchmark.h>

#include <chrono>

#include "commands/command_table.h"
#include "commands/sound/audio.h"
#include "commands/sound/sound_server_testing.h"
#include "config/keywords.h"
#include "exec/task_context.h"

namespace {

void Beep(benchmark::State& state, uint32_t duration_ms) {
  tovrin::testing::SoundServer server;
  if (!server.ok()) {
    state.SkipWithError("the private sound server did not start");
    return;
  }
  const uintptr_t argument = uintptr_t{duration_ms} << 16 | 440;
  double total_ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    tovrin::TaskContext context;
    context.errorlevel = 1;
    tovrin::CommandTable()[tovrin::kKwBeep].handler(context, argument);
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (context.errorlevel != 0) {
      state.SkipWithError("beep failed");
      return;
    }
  }
  state.counters["over_ms"] =
      benchmark::Counter(total_ms / static_cast<double>(state.iterations()) - duration_ms);
}

void BM_Beep100ms(benchmark::State& state) { Beep(state, 100); }
BENCHMARK(BM_Beep100ms)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// No tone at all: the set-up and the drain alone.
void BM_BeepNoDuration(benchmark::State& state) { Beep(state, 0); }
BENCHMARK(BM_BeepNoDuration)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
