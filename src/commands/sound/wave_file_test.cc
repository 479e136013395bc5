/*
 * Checks the WAVE reader against files built in memory, so the bytes of each case can be read in
 * the test itself. Small helpers nest into a whole file: Le writes numbers, Format or Extensible
 * the format body, Chunk and Riff the framing. The ParseWave tests then decode with DecodeFrames
 * and compare samples, or expect a refusal. The WaveStream tests put a WaveSource of their own
 * behind the stream, to see how much it reads at a time and where it stops.
 */
#include "commands/sound/wave_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tovrin {
namespace {

// Writes the low `bytes` bytes of `value`, lowest first, as RIFF stores numbers: Le(0x1234, 2)
// gives 34 12. Higher bytes are dropped; `bytes` is at most 4, since a shift by 32 bits would be
// undefined.
std::string Le(uint32_t value, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(value >> (8 * i)));
  return s;
}

// The size field holds the length of the body without the pad byte: "odd" gets size 3 but takes 12
// bytes in the file, 8 of header, 3 of body and 1 of padding.
std::string Chunk(const std::string& id, const std::string& body) {
  std::string chunk = id + Le(static_cast<uint32_t>(body.size()), 4) + body;
  if (body.size() % 2 != 0) chunk.push_back('\0');
  return chunk;
}

// The 16 bytes of a plain format body. Block align and byte rate are derived, so they agree with
// the other fields; a case that needs them to disagree has to write its bytes by hand.
std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t sample_bytes, uint16_t bits) {
  const uint32_t align = channels * sample_bytes;
  return Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) + Le(bits, 2);
}

// The 22 counts what follows it: 2 bytes of valid bits, 4 of channel mask and a 16-byte GUID that
// starts with the real format tag. The GUID's tail contains zero bytes, so its length of 14 is
// given explicitly.
std::string Extensible(uint16_t sub_tag, uint16_t channels, uint16_t sample_bytes, uint16_t bits) {
  return Format(0xFFFE, channels, 8000, sample_bytes, bits) + Le(22, 2) + Le(bits, 2) + Le(3, 4) +
         Le(sub_tag, 2) + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

// The RIFF size leaves out its own 8-byte header but includes the 4 bytes of "WAVE".
std::string Riff(const std::string& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }

std::string Wave(const std::string& format, const std::string& data) {
  return Riff(Chunk("fmt ", format) + Chunk("data", data));
}

// The expected values pin down the scaling. Unsigned 8-bit is centred on 0x80, so 0xFF gives 127 *
// 256 = 32512. Wider PCM is cut, not rounded: 0x7FFF80 gives 0x7FFF. The three floats are 0.5,
// -2.0 and a NaN, which become 16384, the clipped -32767 and 0.
TEST(WaveFile, EachEncodingDecodesToSigned16Bit) {
  const struct {
    const char* what;
    std::string format;
    std::string data;
    std::vector<int16_t> samples;
  } cases[] = {
      {"8-bit PCM is unsigned", Format(1, 1, 8000, 1, 8), std::string("\x80\xFF\x00", 3), {0, 32512, -32768}},
      {"16-bit PCM", Format(1, 2, 44100, 2, 16), Le(0x1234, 2) + Le(0x8000, 2), {0x1234, -32768}},
      {"24-bit PCM keeps its top 16 bits", Format(1, 1, 48000, 3, 24), Le(0x7FFF80, 3) + Le(0x800000, 3),
       {32767, -32768}},
      {"32-bit PCM keeps its top 16 bits", Format(1, 1, 48000, 4, 32), Le(0x12345678, 4), {0x1234}},
      {"20 bits in a 24-bit container", Format(1, 1, 48000, 3, 20), Le(0x123450, 3), {0x1234}},
      {"32-bit float, clipped", Format(3, 1, 48000, 4, 32),
       Le(0x3F000000, 4) + Le(0xC0000000, 4) + Le(0x7FC00000, 4), {16384, -32767, 0}},
      {"A-law", Format(6, 1, 8000, 1, 8), "\xD5\x55\xAA\x2A", {8, -8, 32256, -32256}},
      {"mu-law", Format(7, 1, 8000, 1, 8), std::string("\xFF\x00\x80\x7F", 4), {0, -32124, 32124, 0}},
      {"extensible 16-bit PCM", Extensible(1, 1, 2, 16), Le(0x4321, 2), {0x4321}},
      {"extensible float", Extensible(3, 1, 4, 32), Le(0x3F800000, 4), {32767}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = Wave(c.format, c.data);
    WaveSound sound;
    ASSERT_TRUE(ParseWave(bytes, &sound));
    // Must hold before decoding: `out` is sized from the expected samples, while DecodeFrames
    // writes frames * channels of them.
    ASSERT_EQ(sound.frames * sound.channels, c.samples.size());
    std::vector<int16_t> out(c.samples.size());
    DecodeFrames(sound, 0, sound.frames, out.data());
    EXPECT_EQ(out, c.samples);
  }
}

TEST(WaveFile, FindsTheDataAfterOtherChunksAndReadsWholeFrames) {
  // An odd-sized chunk is padded; a data chunk that claims more than the
  // file holds, or ends inside a frame, yields the whole frames present.
  const std::string format = Format(1, 2, 22050, 2, 16);
  // Five 16-bit samples are 10 bytes: two stereo frames of 4 bytes, and half a frame that must not
  // be counted.
  const std::string frames = Le(1, 2) + Le(2, 2) + Le(3, 2) + Le(4, 2) + Le(5, 2);
  // The data header is written by hand because Chunk would state the true size, 10, instead of
  // 1000.
  std::string bytes = Riff(Chunk("LIST", "odd") + Chunk("fmt ", format) + "data" + Le(1000, 4) + frames);
  WaveSound sound;
  ASSERT_TRUE(ParseWave(bytes, &sound));
  EXPECT_EQ(sound.channels, 2u);
  EXPECT_EQ(sound.sample_rate, 22050u);
  EXPECT_EQ(sound.frames, 2u);
  std::vector<int16_t> out(2);
  // Starting at frame 1 shows that `first` counts frames, not samples: it skips 1 and 2.
  DecodeFrames(sound, 1, 1, out.data());
  EXPECT_EQ(out, (std::vector<int16_t>{3, 4}));
}

TEST(WaveFile, RefusesWhatItCannotPlay) {
  const std::string pcm = Format(1, 1, 8000, 2, 16);
  // Most rows spoil one thing in an otherwise playable file. "no channels" spells out its fields
  // because Format would also make the block align 0. "short format" stops before the bits per
  // sample. The last row keeps sub-tag 1 but changes byte 30, inside the GUID's tail, so checking
  // the tag alone would not refuse it.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "This is not a sound.\n"},
      {"RIFF of another kind", "RIFF" + Le(4, 4) + "AVI "},
      {"no format", Riff(Chunk("data", std::string(2, '\0')))},
      {"data before the format", Riff(Chunk("data", std::string(2, '\0')) + Chunk("fmt ", pcm))},
      {"no data", Riff(Chunk("fmt ", pcm))},
      {"ADPCM", Wave(Format(2, 1, 8000, 1, 4), std::string(2, '\0'))},
      {"64-bit float", Wave(Format(3, 1, 8000, 8, 64), std::string(8, '\0'))},
      {"no channels", Wave(Le(1, 2) + Le(0, 2) + Le(8000, 4) + Le(16000, 4) + Le(2, 2) + Le(16, 2), std::string(2, '\0'))},
      {"no rate", Wave(Format(1, 1, 0, 2, 16), std::string(2, '\0'))},
      {"more bits than the container", Wave(Format(1, 1, 8000, 2, 24), std::string(2, '\0'))},
      {"short format", Wave(pcm.substr(0, 14), std::string(2, '\0'))},
      {"extensible of an unknown kind", Wave(Extensible(1, 1, 2, 16).replace(30, 1, "\x01"), std::string(2, '\0'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WaveSound sound;
    EXPECT_FALSE(ParseWave(c.bytes, &sound));
  }
}

// A long recording that exists only as it is read: the header of a 16-bit
// stereo file and then samples that tell their own position. Keeps the
// largest read it was asked for.
class LongRecording : public WaveSource {
 public:
  // The header comes to 56 bytes with its padded LIST chunk. A frame is 4 bytes, so `frames` must
  // stay below 2^30 for the data size to fit its 32-bit field.
  explicit LongRecording(uint32_t frames) : frames_(frames) {
    header_ = Riff(Chunk("LIST", "odd") + Chunk("fmt ", Format(1, 2, 48000, 2, 16)));
    header_ += "data" + Le(frames * 4, 4);
    // The declared size of the RIFF chunk is of no concern to the reader.
  }
  int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    // Notes the size asked for, before the end of the recording can shorten the read.
    largest_read = std::max(largest_read, size);
    auto* out = static_cast<unsigned char*>(buffer);
    const uint64_t end = header_.size() + uint64_t{frames_} * 4;
    size_t count = 0;
    for (; count < size && offset + count < end; ++count) out[count] = Byte(offset + count);
    return static_cast<int64_t>(count);
  }
  // Sample n has the value 7n modulo 65536, low byte first. Sample 100 is 700, or 0x02BC, so
  // offset 256 gives 0xBC and offset 257 gives 0x02. As 7 is odd, values repeat only after 65536
  // samples, which makes a shifted or repeated block show.
  unsigned char Byte(uint64_t at) const {
    if (at < header_.size()) return static_cast<unsigned char>(header_[at]);
    const uint64_t sample = (at - header_.size()) / 2;
    const uint16_t value = static_cast<uint16_t>(sample * 7);
    return static_cast<unsigned char>((at - header_.size()) % 2 == 0 ? value : value >> 8);
  }
  size_t largest_read = 0;

 private:
  uint32_t frames_;
  std::string header_;
};

TEST(WaveStream, PlaysALongRecordingThroughOneSmallBuffer) {
  const uint32_t frames = 48000 * 60 * 2;  // two minutes, 23 MB
  LongRecording recording(frames);
  WaveStream stream;
  ASSERT_TRUE(stream.Open(&recording));
  // Checked before the first ReadFrames, while the header reads are the only ones recorded.
  EXPECT_LE(recording.largest_read, 64u) << "the header is read in small pieces";
  EXPECT_EQ(stream.sound().channels, 2u);
  EXPECT_EQ(stream.sound().frames, frames);
  EXPECT_LE(stream.buffer_size(), WaveStream::kBlockBytes);
  // Asked for more than a block at a time, and for odd counts.
  std::vector<int16_t> out(2 * 10000);
  uint64_t sample = 0;
  // 10000 frames are 40000 bytes, more than two blocks, so one call has to refill the buffer; 333
  // frames end in the middle of a block.
  size_t asked = 10000;
  bool in_order = true;
  for (size_t got; (got = stream.ReadFrames(asked, out.data())) > 0; asked = asked == 10000 ? 333 : 10000) {
    EXPECT_LE(got, asked);
    // Comparing stops at the first mismatch, so one wrong sample does not produce millions of
    // failures.
    for (size_t i = 0; i < 2 * got && in_order; ++i, ++sample) {
      in_order = out[i] == static_cast<int16_t>(static_cast<uint16_t>(sample * 7));
    }
  }
  EXPECT_TRUE(in_order) << "sample " << sample;
  EXPECT_EQ(sample, 2 * uint64_t{frames}) << "every frame, once";
  EXPECT_LE(recording.largest_read, WaveStream::kBlockBytes);
  EXPECT_LE(stream.buffer_size(), WaveStream::kBlockBytes);
}

TEST(WaveStream, ReadsWholeFramesOfAnySizeAndStopsAtTheEndOfTheFile) {
  // 24-bit samples in three channels: a frame of 9 bytes does not divide
  // the block. The data chunk claims more than the file holds.
  std::string data;
  std::vector<int16_t> expected;
  for (uint32_t i = 0; i < 5000 * 3; ++i) {
    // The shift puts i in the top 16 of the 24 bits, so it decodes to exactly i; the largest,
    // 14999, fits a signed sample.
    data += Le(i << 8, 3);
    expected.push_back(static_cast<int16_t>(i));
  }
  // The final "x" is a single byte of a further frame, which the stream must leave out although
  // the declared size covers it.
  const std::string bytes = Riff(Chunk("fmt ", Format(1, 3, 8000, 3, 24)) + "data" + Le(1 << 30, 4) + data + "x");
  class Bytes : public WaveSource {
   public:
    explicit Bytes(const std::string& bytes) : bytes_(bytes) {}
    int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
      // Without this check the subtraction below would wrap around for an offset past the end.
      if (offset >= bytes_.size()) return 0;
      const size_t count = std::min<uint64_t>(size, bytes_.size() - offset);
      std::memcpy(buffer, bytes_.data() + offset, count);
      return static_cast<int64_t>(count);
    }

   private:
    const std::string& bytes_;
  } source(bytes);
  WaveStream stream;
  ASSERT_TRUE(stream.Open(&source));
  // A block of 16384 bytes holds 1820 frames of 9 bytes with 4 bytes over; the buffer must leave
  // those out.
  EXPECT_EQ(stream.buffer_size() % 9, 0u);
  std::vector<int16_t> got;
  std::vector<int16_t> out(3 * 4096);
  // 4096 frames are 36864 bytes, again more than a block. Just the first 3 * n samples of `out`
  // are fresh after a call.
  for (size_t n; (n = stream.ReadFrames(4096, out.data())) > 0;) got.insert(got.end(), out.begin(), out.begin() + 3 * n);
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace tovrin
