/*
 * Runs the sound commands against a fake device and checks the errorlevel, the volume left behind
 * and the calls that reached the device. A test first declares a FakeAudio and sets its volume,
 * steps or failure flags, then runs a command by its keyword row. The fake has to exist before the
 * command runs, because the command finds its device through TheAudio().
 */
#include "commands/sound/audio_commands.h"

#include <gtest/gtest.h>

#include "commands/sound/audio_testing.h"
#include "commands/sound/master_volume.h"
#include "config/keywords.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

// Widening through intptr_t keeps the sign: -1 becomes a word of all ones, whose low 32 bits the
// command reads back as -1.
uintptr_t Word(int32_t amount) { return static_cast<uintptr_t>(intptr_t{amount}); }

TEST(AudioCommands, VolumeCasesWriteOnlyWhatChanges) {
  for (const VolumeCase& c : VolumeCases()) {
    SCOPED_TRACE(c.what);
    FakeAudio audio;
    audio.volume = c.start;
    const TaskContext context = RunCommand(c.row, Word(c.amount));
    EXPECT_EQ(context.errorlevel, c.errorlevel);
    EXPECT_EQ(context.result, 0u);
    EXPECT_EQ(audio.volume, c.volume);
    // Only a failed up or down leaves the volume unwritten.
    EXPECT_EQ(audio.writes, c.errorlevel == 0 ? 1 : 0);
    EXPECT_EQ(audio.open_controls, 0);
  }
}

// A hardware control of 32 steps, 2048 apart: a change smaller than half a
// step would round back to where it is.
TEST(AudioCommands, ACoarseControlMovesByAtLeastOneOfItsSteps) {
  // From 20480 (step 10), 300 more is 20780, still nearest to step 10, so the one-step minimum
  // gives step 11, 22528. 5000 more is 25480, about 12.4 steps, and lands on step 12, 24576.
  const struct {
    const char* what;
    uint32_t start;
    int row;
    int32_t amount;
    uint32_t errorlevel;
    uint32_t volume;
  } cases[] = {
      {"a small rise moves one step up", 20480, kKwUpVolume, 300, 0, 22528},
      {"a small fall moves one step down", 20480, kKwDownVolume, 300, 0, 18432},
      {"a negative upvolume moves down", 20480, kKwUpVolume, -1, 0, 18432},
      {"a large rise lands on the nearest step", 20480, kKwUpVolume, 5000, 0, 24576},
      {"a small rise from the step below the top", 63487, kKwUpVolume, 1, 0, 65535},
      {"at the top nothing moves", 65535, kKwUpVolume, 300, 1, 65535},
      {"at 0 nothing moves", 0, kKwDownVolume, 300, 1, 0},
      {"a change of 0 still fails", 20480, kKwUpVolume, 0, 1, 20480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAudio audio;
    audio.steps = 32;
    audio.volume = c.start;
    EXPECT_EQ(RunCommand(c.row, Word(c.amount)).errorlevel, c.errorlevel);
    EXPECT_EQ(audio.volume, c.volume);
    EXPECT_EQ(audio.writes, c.errorlevel == 0 ? 1 : 0);
  }
  // Small rises climb the whole range, and then fail.
  FakeAudio audio;
  audio.steps = 32;
  // 300 is far below one step, so each of these rises succeeds only through the one-step minimum.
  for (int step = 1; step <= 32; ++step) {
    ASSERT_EQ(RunCommand(kKwUpVolume, 300).errorlevel, 0u) << "step " << step;
  }
  EXPECT_EQ(audio.volume, 65535u);
  // At the top the clamped value equals the current one, and the command returns before it writes.
  EXPECT_EQ(RunCommand(kKwUpVolume, 300).errorlevel, 1u);
}

TEST(AudioCommands, VolumeCommandsFailWhenTheMixerFails) {
  struct Case {
    const char* what;
    bool has_mixer, read_ok, write_ok;
    int writes;  // by upvolume; setvolume never reads
  } cases[] = {
      {"no mixer", false, true, true, 0},
      {"the read fails: nothing is derived from it", true, false, true, 0},
      {"the write fails", true, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAudio audio;
    audio.volume = 1000;
    audio.has_mixer = c.has_mixer;
    audio.read_ok = c.read_ok;
    audio.write_ok = c.write_ok;
    EXPECT_EQ(RunCommand(kKwUpVolume, 10).errorlevel, 1u);
    EXPECT_EQ(RunCommand(kKwDownVolume, 10).errorlevel, 1u);
    // Two commands have run by now, and a refused write counts as well.
    EXPECT_EQ(audio.writes, 2 * c.writes);
    // Setting needs no current volume, so a failing read does not stop it.
    EXPECT_EQ(RunCommand(kKwSetVolume, 10).errorlevel, c.write_ok && c.has_mixer ? 0u : 1u);
    EXPECT_EQ(audio.open_controls, 0);
    // A value no case sets as volume, to show that a failed read leaves the variable alone.
    uint32_t value = 77;
    EXPECT_EQ(ReadMasterVolume(value), c.has_mixer && c.read_ok);
    EXPECT_EQ(value, c.has_mixer && c.read_ok ? audio.volume : 77u);
  }
}

TEST(AudioCommands, BeepUnpacksFrequencyAndDuration) {
  FakeAudio audio;
  EXPECT_EQ(RunCommand(kKwBeep, 200 * 65536 + 440).errorlevel, 0u);
  // The high half is 0 here; the zero duration is still passed on to the device.
  EXPECT_EQ(RunCommand(kKwBeep, 32767).errorlevel, 0u);
  audio.sound_ok = false;
  EXPECT_EQ(RunCommand(kKwBeep, 880).errorlevel, 1u);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{440, 200}, {32767, 0}, {880, 0}};
  EXPECT_EQ(audio.beeps, expected);
}

TEST(AudioCommands, PlaySoundPassesThePathOrNone) {
  FakeAudio audio;
  const char16_t path[] = u"C:\\sounds\\ding.wav";
  EXPECT_EQ(RunCommand(kKwPlaySound, reinterpret_cast<uintptr_t>(path)).errorlevel, 0u);
  audio.sound_ok = false;
  // Argument 0 reaches the device as a null path; the command fails here only because the device
  // reports failure.
  EXPECT_EQ(RunCommand(kKwPlaySound, 0).errorlevel, 1u);
  ASSERT_EQ(audio.sounds.size(), 2u);
  EXPECT_EQ(audio.sounds[0], Text(path));
  EXPECT_FALSE(audio.sounds[1].has_value());
}

}  // namespace
}  // namespace tovrin
