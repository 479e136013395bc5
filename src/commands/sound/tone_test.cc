/*
 * Compares ToneSamples with std::sin at five frequencies, half a second of each.
 */
#include "commands/sound/tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tovrin {
namespace {

TEST(Tone, IsASineThatFadesInAndOut) {
  const uint32_t rate = 48000;
  for (uint32_t frequency : {37u, 440u, 880u, 12345u, 23999u}) {
    SCOPED_TRACE(frequency);
    const uint64_t total = rate / 2;
    std::vector<int16_t> samples(total);
    // Made in uneven pieces, as the device takes them.
    for (uint64_t first = 0; first < total; first += 1000) {
      // Each call gets only its position, so the 24 pieces must join without a jump.
      ToneSamples(frequency, rate, first, std::min<uint64_t>(1000, total - first), total, &samples[first]);
    }
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
    // Leaves out the 240 faded samples at either end.
    for (uint64_t n = rate / 200; n + rate / 200 < total; ++n) {
      const double expected = 16383 * std::sin(2 * std::numbers::pi * static_cast<double>(n) * frequency / rate);
      // Rounding to an integer takes up to 0.5 of the tolerance.
      ASSERT_NEAR(samples[n], expected, 1.0) << n;
    }
  }
}

}  // namespace
}  // namespace tovrin
