#include "commands/sound/tone.h"

#include <algorithm>

namespace tovrin {
namespace {

constexpr double kPi = 3.14159265358979323846;

// sin(2π·turn) for turn in [0, 1), by its series on a quarter turn. The
// daemon does not otherwise load the maths library, and mapping it would
// cost resident memory for as long as the service runs.
double SineOfTurn(double turn) {
  double sign = 1;
  if (turn >= 0.5) {
    turn -= 0.5;
    sign = -1;
  }
  if (turn > 0.25) turn = 0.5 - turn;
  const double x = 2 * kPi * turn;
  const double x2 = x * x;
  const double series =
      x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72 * (1 - x2 / 110 * (1 - x2 / 156))))));
  return sign * series;
}

}  // namespace

void ToneSamples(uint32_t frequency, uint32_t rate, uint64_t first, size_t count, uint64_t total,
                 int16_t* out) {
  const uint64_t fade = std::max<uint64_t>(1, rate / 200);
  for (size_t i = 0; i < count; ++i) {
    const uint64_t n = first + i;
    // The phase from n modulo one period's worth keeps long tones exact.
    const uint64_t cycle = (n * frequency) % rate;
    double sample = SineOfTurn(static_cast<double>(cycle) / rate);
    const uint64_t edge = std::min(n, total > n ? total - 1 - n : 0);
    if (edge < fade) sample *= static_cast<double>(edge) / static_cast<double>(fade);
    const double scaled = sample * 16383;
    out[i] = static_cast<int16_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
  }
}

}  // namespace tovrin
