// The tone that `beep` sounds where the platform has no tone call of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrin {

/// Writes samples `first` to `first + count - 1` of a sine tone of
/// `frequency` hertz, `total` samples long, at `rate` samples a second, as
/// signed 16-bit mono at half scale. The first and last 5 ms fade in and
/// out, so the tone starts and stops without a click.
void ToneSamples(uint32_t frequency, uint32_t rate, uint64_t first, size_t count, uint64_t total,
                 int16_t* out);

}  // namespace tovrin
