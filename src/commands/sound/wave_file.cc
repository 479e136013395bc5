#include "commands/sound/wave_file.h"

#include <algorithm>
#include <cstring>

namespace tovrin {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatALaw = 6;
constexpr uint16_t kFormatMuLaw = 7;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The extensible format's sub-format is a GUID whose first two bytes are the
// plain format's tag and whose other 14 bytes are always these.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// More channels than any speaker layout the platforms name.
constexpr uint32_t kMaxChannels = 32;

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool ParseFormat(const unsigned char* fmt, size_t size, WaveSound* sound) {
  if (size < 16) return false;
  uint16_t tag = Read16(fmt);
  const uint32_t channels = Read16(fmt + 2);
  const uint32_t rate = Read32(fmt + 4);
  const uint32_t block_align = Read16(fmt + 12);
  const uint32_t bits = Read16(fmt + 14);
  if (tag == kFormatExtensible) {
    if (size < 40 || Read16(fmt + 16) < 22) return false;
    if (std::memcmp(fmt + 26, kSubFormatTail, sizeof kSubFormatTail) != 0) return false;
    tag = Read16(fmt + 24);
  }
  if (channels == 0 || channels > kMaxChannels || rate == 0 || block_align % channels != 0) return false;
  const uint32_t sample_bytes = block_align / channels;
  switch (tag) {
    case kFormatPcm:
      if (sample_bytes < 1 || sample_bytes > 4 || bits == 0 || bits > sample_bytes * 8) return false;
      sound->encoding = SampleEncoding::kPcm;
      break;
    case kFormatFloat:
      if (sample_bytes != 4 || bits != 32) return false;
      sound->encoding = SampleEncoding::kFloat;
      break;
    case kFormatALaw:
    case kFormatMuLaw:
      if (sample_bytes != 1 || bits != 8) return false;
      sound->encoding = tag == kFormatALaw ? SampleEncoding::kALaw : SampleEncoding::kMuLaw;
      break;
    default:
      return false;
  }
  sound->channels = channels;
  sound->sample_rate = rate;
  sound->sample_bytes = sample_bytes;
  sound->frame_bytes = block_align;
  return true;
}

int16_t DecodeALaw(unsigned char a) {
  a ^= 0x55;
  int value = (a & 0x0F) << 4;
  const int segment = (a & 0x70) >> 4;
  value += segment == 0 ? 8 : 0x108;
  if (segment > 1) value <<= segment - 1;
  return static_cast<int16_t>((a & 0x80) ? value : -value);
}

int16_t DecodeMuLaw(unsigned char u) {
  u = static_cast<unsigned char>(~u);
  int value = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
  return static_cast<int16_t>((u & 0x80) ? 0x84 - value : value - 0x84);
}

int16_t DecodeSample(const WaveSound& sound, const unsigned char* p) {
  switch (sound.encoding) {
    case SampleEncoding::kALaw:
      return DecodeALaw(*p);
    case SampleEncoding::kMuLaw:
      return DecodeMuLaw(*p);
    case SampleEncoding::kFloat: {
      float value;
      const uint32_t bits = Read32(p);
      std::memcpy(&value, &bits, sizeof value);
      if (value != value) return 0;  // NaN
      if (value < -1.0f) value = -1.0f;
      if (value > 1.0f) value = 1.0f;
      // Rounded by hand: the daemon does not load the maths library.
      const float scaled = value * 32767.0f;
      return static_cast<int16_t>(scaled + (scaled < 0 ? -0.5f : 0.5f));
    }
    case SampleEncoding::kPcm:
      break;
  }
  // 8-bit samples are unsigned; wider ones are signed, and their top two
  // bytes are the 16-bit sample.
  if (sound.sample_bytes == 1) return static_cast<int16_t>((p[0] - 128) * 256);
  const unsigned char* top = p + sound.sample_bytes - 2;
  return static_cast<int16_t>(Read16(top));
}

}  // namespace

namespace {

// The bytes of a file kept in memory.
class MemorySource : public WaveSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    if (offset >= bytes_.size()) return 0;
    const size_t count = std::min<uint64_t>(size, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, count);
    return static_cast<int64_t>(count);
  }

 private:
  std::string_view bytes_;
};

// The most of a format chunk that is looked at: the extensible format's 40
// bytes and room to spare.
constexpr size_t kMaxFormatBytes = 64;

// Walks the chunks of the file from its start up to its data chunk; on
// success `sound` has the format, and the data begins at `data_offset` with
// `data_bytes` as declared.
bool ReadHeader(WaveSource& source, WaveSound* sound, uint64_t* data_offset, uint64_t* data_bytes) {
  unsigned char header[12];
  if (source.ReadAt(0, header, sizeof header) != sizeof header || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0) {
    return false;
  }
  WaveSound parsed;
  bool have_format = false;
  uint64_t at = 12;
  for (;;) {
    unsigned char chunk[8];
    if (source.ReadAt(at, chunk, sizeof chunk) != sizeof chunk) return false;
    const uint64_t declared = Read32(chunk + 4);
    const uint64_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char format[kMaxFormatBytes];
      // A file cut short keeps what it holds of its format.
      const int64_t got = source.ReadAt(body, format, std::min<uint64_t>(declared, sizeof format));
      if (got < 0 || !ParseFormat(format, static_cast<size_t>(got), &parsed)) return false;
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return false;
      *sound = parsed;
      *data_offset = body;
      *data_bytes = declared;
      return true;
    }
    at = body + declared + (declared & 1);  // chunks are padded to even sizes
  }
}

}  // namespace

bool WaveStream::Open(WaveSource* source) {
  source_ = source;
  if (!ReadHeader(*source, &sound_, &next_, &remaining_)) return false;
  sound_.frames = static_cast<size_t>(remaining_ / sound_.frame_bytes);
  // Whole frames only, so that no frame is split between two reads.
  buffer_.resize(kBlockBytes / sound_.frame_bytes * sound_.frame_bytes);
  return true;
}

size_t WaveStream::ReadFrames(size_t count, int16_t* out) {
  const uint64_t wanted = std::min<uint64_t>({count * sound_.frame_bytes, buffer_.size(),
                                               remaining_ / sound_.frame_bytes * sound_.frame_bytes});
  if (wanted == 0) return 0;
  const int64_t got = source_->ReadAt(next_, buffer_.data(), static_cast<size_t>(wanted));
  if (got <= 0) return 0;
  const size_t frames = static_cast<size_t>(got) / sound_.frame_bytes;
  WaveSound block = sound_;
  block.data = reinterpret_cast<const unsigned char*>(buffer_.data());
  DecodeFrames(block, 0, frames, out);
  next_ += frames * sound_.frame_bytes;
  remaining_ -= frames * sound_.frame_bytes;
  return frames;
}

bool ParseWave(std::string_view bytes, WaveSound* sound) {
  MemorySource source(bytes);
  WaveSound parsed;
  uint64_t offset = 0;
  uint64_t declared = 0;
  if (!ReadHeader(source, &parsed, &offset, &declared)) return false;
  // A file cut short keeps what it holds of its data.
  const uint64_t length = std::min<uint64_t>(declared, bytes.size() - offset);
  parsed.data = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
  parsed.frames = static_cast<size_t>(length / parsed.frame_bytes);
  *sound = parsed;
  return true;
}

void DecodeFrames(const WaveSound& sound, size_t first, size_t count, int16_t* out) {
  const unsigned char* p = sound.data + first * sound.frame_bytes;
  for (size_t i = 0; i < count * sound.channels; ++i, p += sound.sample_bytes) {
    out[i] = DecodeSample(sound, p);
  }
}

}  // namespace tovrin
