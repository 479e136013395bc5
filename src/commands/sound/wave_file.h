// RIFF/WAVE sound files, read in the core so that every platform without a
// file player of its own plays the same files: PCM of 8, 16, 24 and 32 bits,
// 32-bit float, A-law and µ-law, plain or in the extensible format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovrin {

enum class SampleEncoding { kPcm, kFloat, kALaw, kMuLaw };

struct WaveSound {
  SampleEncoding encoding = SampleEncoding::kPcm;
  uint32_t channels = 0;
  uint32_t sample_rate = 0;
  uint32_t sample_bytes = 0;   // bytes a sample takes in the file: 1 to 4
  uint32_t frame_bytes = 0;    // channels * sample_bytes
  const unsigned char* data = nullptr;  // the first frame, inside the parsed bytes
  size_t frames = 0;           // whole frames only
};

/// Parses the bytes of a WAVE file; `sound` points into `bytes`, which must
/// outlive it. False when they are not a WAVE file in a format listed above.
bool ParseWave(std::string_view bytes, WaveSound* sound);

/// Writes frames `first` to `first + count - 1` of `sound` as signed 16-bit
/// samples, channels interleaved, into `out` (count * channels samples).
void DecodeFrames(const WaveSound& sound, size_t first, size_t count, int16_t* out);

}  // namespace tovrin
