#include "commands/sound/wave_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrin {
namespace {

std::string Le(uint32_t value, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(value >> (8 * i)));
  return s;
}

std::string Chunk(const std::string& id, const std::string& body) {
  std::string chunk = id + Le(static_cast<uint32_t>(body.size()), 4) + body;
  if (body.size() % 2 != 0) chunk.push_back('\0');
  return chunk;
}

std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t sample_bytes, uint16_t bits) {
  const uint32_t align = channels * sample_bytes;
  return Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) + Le(bits, 2);
}

std::string Extensible(uint16_t sub_tag, uint16_t channels, uint16_t sample_bytes, uint16_t bits) {
  return Format(0xFFFE, channels, 8000, sample_bytes, bits) + Le(22, 2) + Le(bits, 2) + Le(3, 4) +
         Le(sub_tag, 2) + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

std::string Riff(const std::string& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }

std::string Wave(const std::string& format, const std::string& data) {
  return Riff(Chunk("fmt ", format) + Chunk("data", data));
}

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
  const std::string frames = Le(1, 2) + Le(2, 2) + Le(3, 2) + Le(4, 2) + Le(5, 2);
  std::string bytes = Riff(Chunk("LIST", "odd") + Chunk("fmt ", format) + "data" + Le(1000, 4) + frames);
  WaveSound sound;
  ASSERT_TRUE(ParseWave(bytes, &sound));
  EXPECT_EQ(sound.channels, 2u);
  EXPECT_EQ(sound.sample_rate, 22050u);
  EXPECT_EQ(sound.frames, 2u);
  std::vector<int16_t> out(2);
  DecodeFrames(sound, 1, 1, out.data());
  EXPECT_EQ(out, (std::vector<int16_t>{3, 4}));
}

TEST(WaveFile, RefusesWhatItCannotPlay) {
  const std::string pcm = Format(1, 1, 8000, 2, 16);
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

}  // namespace
}  // namespace tovrin
