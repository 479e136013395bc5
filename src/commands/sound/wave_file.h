// RIFF/WAVE sound files, read in the core so that every platform without a
// file player of its own plays the same files: PCM of 8, 16, 24 and 32 bits,
// 32-bit float, A-law and µ-law, plain or in the extensible format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

/// Where a WAVE file's bytes come from: a file read in place, or bytes in
/// memory.
class WaveSource {
 public:
  virtual ~WaveSource() = default;
  /// Reads up to `size` bytes from `offset` into `buffer`; returns how many
  /// (fewer only at the end of the source), or -1 when the read fails.
  virtual int64_t ReadAt(uint64_t offset, void* buffer, size_t size) = 0;
};

/// A WAVE file read in small blocks: the header when it is opened, then the
/// frames as they are wanted, all through one buffer whose size does not
/// depend on the file's, so that a recording of any length plays in the
/// same memory.
class WaveStream {
 public:
  /// The most the stream reads at once, and the size of its buffer.
  static constexpr size_t kBlockBytes = 16384;

  /// Reads the header from `source`, which must outlive the stream. False
  /// when it is not a WAVE file in a format listed above.
  bool Open(WaveSource* source);

  /// The format; its `data` is null and `frames` is what the header
  /// declares (a file cut short holds fewer).
  const WaveSound& sound() const { return sound_; }

  /// Decodes the next frames, at most `count`, as DecodeFrames does, into
  /// `out`; returns how many: 0 at the end, or when the read fails.
  size_t ReadFrames(size_t count, int16_t* out);

  /// The size of the buffer the frames pass through.
  size_t buffer_size() const { return buffer_.size(); }

 private:
  WaveSource* source_ = nullptr;
  WaveSound sound_;
  uint64_t next_ = 0;       // offset of the next frame in the source
  uint64_t remaining_ = 0;  // bytes of the data chunk not yet read
  std::string buffer_;
};

/// Parses the bytes of a WAVE file; `sound` points into `bytes`, which must
/// outlive it. False when they are not a WAVE file in a format listed above.
bool ParseWave(std::string_view bytes, WaveSound* sound);

/// Writes frames `first` to `first + count - 1` of `sound` as signed 16-bit
/// samples, channels interleaved, into `out` (count * channels samples).
void DecodeFrames(const WaveSound& sound, size_t first, size_t count, int16_t* out);

}  // namespace tovrin
