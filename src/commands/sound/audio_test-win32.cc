// The audio commands under Wine with a real sound server. They need a Wine
// session started with the server's address in its environment, which
// tests/audio-win32.sh provides (HALVO_SOUND_SERVER tells them which kind);
// run without it, they are skipped.
//
// Wine's Beep returns at once, and its PlaySoundW reports success even for a
// missing file, so neither of those is asserted here. Wine keeps the mixer's
// master volume per process: each test sets and reads it in one process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/testing.h"
#include "commands/sound/audio.h"
#include "commands/sound/audio_testing.h"
#include "commands/sound/master_volume.h"
#include "config/keywords.h"
#include "exec/exec_testing.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

uintptr_t Word(int32_t amount) { return static_cast<uintptr_t>(intptr_t{amount}); }
uintptr_t TextWord(const Text& text) { return reinterpret_cast<uintptr_t>(text.c_str()); }

bool SoundServerIs(const char* kind) {
  const char* value = std::getenv("HALVO_SOUND_SERVER");
  return value != nullptr && std::strcmp(value, kind) == 0;
}

uint32_t Volume() {
  uint32_t value = 0;
  EXPECT_TRUE(ReadMasterVolume(value));
  return value;
}

TEST(WineAudio, VolumeCasesOnTheMixer) {
  if (!SoundServerIs("pulse")) GTEST_SKIP() << "needs tests/audio-win32.sh";
  for (const VolumeCase& c : VolumeCases()) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(RunCommand(kKwSetVolume, c.start).errorlevel, 0u);
    ASSERT_EQ(Volume(), c.start);
    EXPECT_EQ(RunCommand(c.row, Word(c.amount)).errorlevel, c.errorlevel);
    EXPECT_EQ(Volume(), c.volume);
  }
}

TEST(WineAudio, LogShowsTheMixersVolume) {
  if (!SoundServerIs("pulse")) GTEST_SKIP() << "needs tests/audio-win32.sh";
  ASSERT_EQ(RunCommand(kKwSetVolume, 32768).errorlevel, 0u);
  CapturedLog log;
  const Text text = u"%V/%v";
  EXPECT_EQ(RunCommand(kKwWriteToLog, TextWord(text)).errorlevel, 0u);
  EXPECT_EQ(log.Entries(), std::vector<Text>{u"32768/50"});
}

TEST(WineAudio, PlaySoundIsHeardAndASecondOneIsRefused) {
  if (!SoundServerIs("pulse")) GTEST_SKIP() << "needs tests/audio-win32.sh";
  const char* monitor = std::getenv("HALVO_MONITOR_FILE");
  ASSERT_NE(monitor, nullptr);
  ASSERT_EQ(RunCommand(kKwSetVolume, 65535).errorlevel, 0u);  // the process's own volume
  TempDir dir;
  WriteBytes(dir.path() / "tone.wav", ToneWave(660, 1500, 22050));
  const Text path = dir.File("tone.wav");
  const size_t before = ReadBytes(monitor).size();
  EXPECT_EQ(RunCommand(kKwPlaySound, reinterpret_cast<uintptr_t>(path.c_str())).errorlevel, 0u);
  EXPECT_EQ(RunCommand(kKwPlaySound, reinterpret_cast<uintptr_t>(path.c_str())).errorlevel, 1u);
  EXPECT_NEAR(WaitForTone(monitor, before), 660, 660 * 0.02);
}

// The smallest change moves the mixer, whatever steps its control reports.
TEST(WineAudio, TheSmallestChangeMovesTheMixer) {
  if (!SoundServerIs("pulse")) GTEST_SKIP() << "needs tests/audio-win32.sh";
  {
    const std::unique_ptr<MasterVolumeControl> control = OpenMasterVolume();
    ASSERT_NE(control, nullptr);
    RecordProperty("steps", static_cast<int>(control->Steps()));
    EXPECT_GE(control->Steps(), 1u);
  }
  ASSERT_EQ(RunCommand(kKwSetVolume, 30000).errorlevel, 0u);
  EXPECT_EQ(RunCommand(kKwUpVolume, 1).errorlevel, 0u);
  const uint32_t raised = Volume();
  EXPECT_GT(raised, 30000u);
  EXPECT_EQ(RunCommand(kKwDownVolume, 1).errorlevel, 0u);
  EXPECT_LT(Volume(), raised);
}

// No name stops the sound of the service that plays: the next one is not
// refused.
TEST(WineAudio, NoNameStopsTheSoundThatPlays) {
  if (!SoundServerIs("pulse")) GTEST_SKIP() << "needs tests/audio-win32.sh";
  TempDir dir;
  WriteBytes(dir.path() / "long.wav", ToneWave(330, 10000, 8000));
  const Text path = dir.File("long.wav");
  const uintptr_t word = reinterpret_cast<uintptr_t>(path.c_str());
  ASSERT_EQ(RunCommand(kKwPlaySound, word).errorlevel, 0u);
  ASSERT_EQ(RunCommand(kKwPlaySound, word).errorlevel, 1u) << "it still plays";
  EXPECT_EQ(RunCommand(kKwPlaySound, 0).errorlevel, 0u);
  EXPECT_EQ(RunCommand(kKwPlaySound, word).errorlevel, 0u) << "the first was stopped";
  EXPECT_EQ(RunCommand(kKwPlaySound, 0).errorlevel, 0u);
}

TEST(WineNoSoundServer, VolumeCommandsFailAndTheLogShowsNoVolume) {
  if (!SoundServerIs("none")) GTEST_SKIP() << "needs tests/audio-win32.sh";
  EXPECT_EQ(RunCommand(kKwSetVolume, 1000).errorlevel, 1u);
  EXPECT_EQ(RunCommand(kKwUpVolume, 1000).errorlevel, 1u);
  EXPECT_EQ(RunCommand(kKwDownVolume, 1000).errorlevel, 1u);
  uint32_t value = 7;
  EXPECT_FALSE(ReadMasterVolume(value));
  EXPECT_EQ(value, 7u);
  CapturedLog log;
  const Text text = u"[%V/%v]";
  EXPECT_EQ(RunCommand(kKwWriteToLog, TextWord(text)).errorlevel, 0u);
  EXPECT_EQ(log.Entries(), std::vector<Text>{u"[/]"});
}

}  // namespace
}  // namespace tovrin
