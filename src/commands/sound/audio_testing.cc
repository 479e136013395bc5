/*
 * Replaces the audio device in tests and measures the tones that real backends produce. A
 * FakeAudio installs itself through SetAudio and hands out FakeControl objects that read and
 * change its public fields, so a test sets the fields, runs a command with RunCommand and then
 * looks at what the fields hold. For real sound, ToneWave builds the file to play, and WaitForTone
 * polls the growing recording until a sound is complete and passes it to ToneFrequency.
 */
#include "commands/sound/audio_testing.h"

#include <cmath>
#include <numbers>

#include "base/sync.h"
#include "base/testing.h"
#include "commands/command_table.h"
#include "commands/sound/volume_scale.h"
#include "config/keywords.h"

namespace tovrin::testing {
namespace {

class FakeControl : public MasterVolumeControl {
 public:
  explicit FakeControl(FakeAudio& audio) : audio_(audio) { ++audio_.open_controls; }
  ~FakeControl() override { --audio_.open_controls; }
  bool Read(uint32_t& value) override {
    if (!audio_.read_ok) return false;
    value = audio_.volume;
    return true;
  }
  bool Write(uint32_t value) override {
    // Counted before the outcome is decided, so a refused write counts too.
    ++audio_.writes;
    if (!audio_.write_ok) return false;
    // The round trip leaves the volume of the nearest step: with 100 steps, 30000 becomes step 46
    // and is stored as 30146. With 65535 steps the value is kept as it is.
    audio_.volume = VolumeFromControl(VolumeToControl(value, 0, audio_.steps), 0, audio_.steps);
    return true;
  }
  uint32_t Steps() override { return audio_.steps; }

 private:
  FakeAudio& audio_;
};

// Loud enough to be the tone, above any rounding noise of silence.
constexpr int kLoud = 1000;
// Silence this long after a sound ends it.
constexpr size_t kQuietSamples = kMonitorRate / 5;

}  // namespace

// What SetAudio returns goes back to it in the destructor, so fakes that overlap must end in the
// reverse order of their creation.
FakeAudio::FakeAudio() : replaced_(SetAudio(this)) {}
FakeAudio::~FakeAudio() { SetAudio(replaced_); }

bool FakeAudio::Beep(uint32_t frequency, uint32_t duration_ms) {
  beeps.emplace_back(frequency, duration_ms);
  return sound_ok;
}

bool FakeAudio::PlaySoundFile(const char16_t* path) {
  // A null path is kept as an empty optional, which a test can tell from an empty file name.
  sounds.push_back(path == nullptr ? std::nullopt : std::optional<Text>(path));
  return sound_ok;
}

std::unique_ptr<MasterVolumeControl> FakeAudio::OpenMasterVolume() {
  if (!has_mixer) return nullptr;
  return std::make_unique<FakeControl>(*this);
}

const std::vector<VolumeCase>& VolumeCases() {
  // A relative change that moves nothing expects errorlevel 1, while setting the current value
  // again expects 0. The last row needs more than 32 bits: 1 - INT32_MIN is 2147483649, which is
  // then clamped to 65535.
  static const std::vector<VolumeCase> cases = {
      {"setvolume below 0 sets 0", 30000, kKwSetVolume, -5, 0, 0},
      {"setvolume above the top sets 65535", 30000, kKwSetVolume, 70000, 0, 65535},
      {"setvolume keeps an odd value exactly", 0, kKwSetVolume, 12345, 0, 12345},
      {"setvolume to the same value still succeeds", 4000, kKwSetVolume, 4000, 0, 4000},
      {"upvolume stops at the top", 65000, kKwUpVolume, 1000, 0, 65535},
      {"upvolume at the top fails", 65535, kKwUpVolume, 1000, 1, 65535},
      {"downvolume stops at 0", 500, kKwDownVolume, 1000, 0, 0},
      {"downvolume at 0 fails", 0, kKwDownVolume, 1000, 1, 0},
      {"downvolume by a negative amount raises", 30000, kKwDownVolume, -1000, 0, 31000},
      {"upvolume by a negative amount lowers", 30000, kKwUpVolume, -1000, 0, 29000},
      {"upvolume by 0 fails", 30000, kKwUpVolume, 0, 1, 30000},
      {"downvolume by 0 fails", 30000, kKwDownVolume, 0, 1, 30000},
      {"downvolume by the most negative amount reaches the top", 1, kKwDownVolume, INT32_MIN, 0, 65535},
  };
  return cases;
}

TaskContext RunCommand(int row, uintptr_t argument) {
  TaskContext context;
  context.errorlevel = 1;
  context.result = 0;
  CommandTable()[row].handler(context, argument);
  return context;
}

std::string ToneWave(uint32_t frequency, uint32_t duration_ms, uint32_t rate) {
  // Multiplied in 64 bits: 48000 samples a second for 90000 ms is 4320000000 before the division,
  // too much for 32 bits.
  const uint32_t samples = static_cast<uint32_t>(uint64_t{rate} * duration_ms / 1000);
  auto put32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto put16 = [](std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
  };
  std::string wave = "RIFF";
  // The 36 bytes are "WAVE" (4), the format chunk with its header (24) and the data chunk's header
  // (8).
  put32(wave, 36 + samples * 2);
  wave += "WAVEfmt ";
  put32(wave, 16);
  put16(wave, 1);  // PCM
  put16(wave, 1);  // mono
  put32(wave, rate);
  put32(wave, rate * 2);
  put16(wave, 2);
  put16(wave, 16);
  wave += "data";
  put32(wave, samples * 2);
  for (uint32_t n = 0; n < samples; ++n) {
    const double value = std::sin(2 * std::numbers::pi * frequency * n / rate) * 16000;
    put16(wave, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value))));
  }
  return wave;
}

double ToneFrequency(const std::string& recording) {
  const size_t count = recording.size() / 2;
  auto sample = [&](size_t i) {
    // The low byte comes first, and the int16_t cast restores the sign: 0x18 0xFC is 0xFC18, or
    // -1000.
    return static_cast<int16_t>(static_cast<unsigned char>(recording[2 * i]) |
                                static_cast<unsigned char>(recording[2 * i + 1]) << 8);
  };
  size_t first = 0;
  while (first < count && std::abs(sample(first)) < kLoud) ++first;
  if (first == count) return 0;
  // The sound ends at the last loud sample before a stretch of silence.
  size_t last = first;
  // Quiet samples near each zero crossing don't end the sound; it takes 9600 in a row, 0.2 s.
  for (size_t i = first; i < count && i - last < kQuietSamples; ++i) {
    if (std::abs(sample(i)) >= kLoud) last = i;
  }
  // Count the upward zero crossings between the first and the last loud sample.
  size_t crossings = 0;
  size_t first_crossing = 0;
  size_t last_crossing = 0;
  for (size_t i = first + 1; i <= last; ++i) {
    if (sample(i - 1) < 0 && sample(i) >= 0) {
      if (crossings == 0) first_crossing = i;
      last_crossing = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // N crossings enclose N - 1 periods: 441 crossings spread over 48000 samples give 440 Hz.
  return static_cast<double>(crossings - 1) * kMonitorRate / static_cast<double>(last_crossing - first_crossing);
}

double WaitForTone(const std::filesystem::path& path, size_t from) {
  for (int waited = 0; waited < 20000; waited += 50) {
    std::string recording = ReadBytes(path);
    // An odd `from` is rounded down so that samples stay aligned on their two bytes. The limit
    // matters because erase throws when its position lies past the end.
    recording.erase(0, std::min(from & ~size_t{1}, recording.size()));
    // Whole once it is followed by silence (the recording goes on).
    const size_t count = recording.size() / 2;
    // `count` is no valid index, so it stands for "nothing loud yet".
    size_t last_loud = count;
    for (size_t i = 0; i < count; ++i) {
      const int value = static_cast<int16_t>(static_cast<unsigned char>(recording[2 * i]) |
                                             static_cast<unsigned char>(recording[2 * i + 1]) << 8);
      if (std::abs(value) >= kLoud) last_loud = i;
    }
    if (last_loud != count && count - last_loud > kQuietSamples) return ToneFrequency(recording);
    SleepMs(50);
  }
  return 0;
}

}  // namespace tovrin::testing
