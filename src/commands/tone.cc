/*
 * Computes any stretch of a sine tone from its sample position alone, so a tone can be made in
 * pieces that join without a click.
 */
#include "commands/tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovrin {

void ToneSamples(uint32_t frequency, uint32_t rate, uint64_t first, size_t count, uint64_t total,
                 int16_t* out) {
  // A 200th of a second, 220 samples at 44100 Hz; at least 1, as it is a divisor.
  const uint64_t fade = std::max<uint64_t>(1, rate / 200);
  for (size_t i = 0; i < count; ++i) {
    const uint64_t n = first + i;
    // The phase from n modulo one period's worth keeps long tones exact.
    const uint64_t cycle = (n * frequency) % rate;
    double sample = std::sin(2 * std::numbers::pi * static_cast<double>(cycle) / rate);
    // Distance to the nearer end; 0, thus silence, from the last sample on.
    const uint64_t edge = std::min(n, total > n ? total - 1 - n : 0);
    if (edge < fade) sample *= static_cast<double>(edge) / static_cast<double>(fade);
    out[i] = static_cast<int16_t>(std::lround(sample * 16383));
  }
}

}  // namespace tovrin
