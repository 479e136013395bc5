// Helpers for the audio tests: a recording fake, the volume cases every
// backend must meet, tone files, and the frequency of a recorded tone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "commands/sound/audio.h"
#include "exec/task_context.h"

namespace tovrin::testing {

/// While it lives, TheAudio() is this fake: a mixer with one volume, and
/// tones and files that are only recorded.
class FakeAudio : public Audio {
 public:
  FakeAudio();
  ~FakeAudio() override;
  FakeAudio(const FakeAudio&) = delete;
  FakeAudio& operator=(const FakeAudio&) = delete;

  bool Beep(uint32_t frequency, uint32_t duration_ms) override;
  bool PlaySoundFile(const char16_t* path) override;
  std::unique_ptr<MasterVolumeControl> OpenMasterVolume() override;

  // What the machine would answer.
  bool has_mixer = true;
  bool read_ok = true;
  bool write_ok = true;
  bool sound_ok = true;
  uint32_t volume = 0;
  // The control's steps: fewer than 65535 make it coarse, and a write lands
  // on the nearest step, as on a hardware control.
  uint32_t steps = 65535;
  // What was asked of it.
  int writes = 0;
  int open_controls = 0;  // opened and not yet closed
  std::vector<std::pair<uint32_t, uint32_t>> beeps;
  std::vector<std::optional<Text>> sounds;  // none: no file name

 private:
  Audio* replaced_;
};

/// One volume command from a known volume, and what it must leave.
struct VolumeCase {
  const char* what;
  uint32_t start;
  int row;  // kKwSetVolume, kKwUpVolume or kKwDownVolume
  int32_t amount;
  uint32_t errorlevel;
  uint32_t volume;
};

/// The clamping and no-change cases of the volume commands.
const std::vector<VolumeCase>& VolumeCases();

/// Runs the bound handler of keyword row `row` as a step would (errorlevel
/// 1, result 0 on entry) and returns the context it leaves.
TaskContext RunCommand(int row, uintptr_t argument);

/// Returns the bytes of a WAVE file: a sine tone, 16-bit mono PCM.
std::string ToneWave(uint32_t frequency, uint32_t duration_ms, uint32_t rate);

/// The sink's monitor is recorded as signed 16-bit little-endian mono at
/// this rate.
inline constexpr uint32_t kMonitorRate = 48000;

/// Returns the frequency of the first sound in a monitor recording, from
/// its first loud sample to its last one; 0 when it holds none.
double ToneFrequency(const std::string& recording);

/// Waits until the monitor recording at `path` holds a whole sound after
/// `from` (bytes) and returns its frequency; 0 when none came within 20 s.
double WaitForTone(const std::filesystem::path& path, size_t from);

}  // namespace tovrin::testing
