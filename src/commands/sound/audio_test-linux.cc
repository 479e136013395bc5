// The audio commands against a real sound server: a private PulseAudio with
// a null sink, reached through ALSA's "default" device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/sync.h"
#include "base/testing.h"
#include "commands/sound/alsa_audio.h"
#include "commands/sound/audio_testing.h"
#include "commands/sound/master_volume.h"
#include "commands/sound/sound_server_testing.h"
#include "config/keywords.h"
#include "exec/exec_testing.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

uintptr_t Word(int32_t amount) { return static_cast<uintptr_t>(intptr_t{amount}); }
uintptr_t TextWord(const Text& text) { return reinterpret_cast<uintptr_t>(text.c_str()); }

class AlsaAudioTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.ok()); }
  void TearDown() override {
    // The process must not end under a sound that still plays.
    while (AlsaSoundPlaying()) SleepMs(10);
  }

  uint32_t Volume() {
    uint32_t value = 0;
    EXPECT_TRUE(ReadMasterVolume(value));
    return value;
  }

  SoundServer server_;
  TempDir dir_;
};

TEST_F(AlsaAudioTest, VolumeCasesOnTheSink) {
  for (const VolumeCase& c : VolumeCases()) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(RunCommand(kKwSetVolume, c.start).errorlevel, 0u);
    ASSERT_EQ(Volume(), c.start);
    EXPECT_EQ(RunCommand(c.row, Word(c.amount)).errorlevel, c.errorlevel);
    EXPECT_EQ(Volume(), c.volume);
  }
}

TEST_F(AlsaAudioTest, MasterIsTheSinksOwnVolume) {
  // The sink counts 65536 for 100%.
  ASSERT_EQ(RunCommand(kKwSetVolume, 65535).errorlevel, 0u);
  EXPECT_EQ(server_.SinkVolume(), 65536);
  ASSERT_EQ(RunCommand(kKwSetVolume, 0).errorlevel, 0u);
  EXPECT_EQ(server_.SinkVolume(), 0);
  ASSERT_EQ(RunCommand(kKwSetVolume, 32768).errorlevel, 0u);
  EXPECT_NEAR(server_.SinkVolume(), 32768, 1);
  ASSERT_TRUE(server_.SetSinkVolume(16384));  // 25%, changed behind the service's back
  EXPECT_EQ(Volume(), 16384u);
}

TEST_F(AlsaAudioTest, LogShowsTheSinksVolume) {
  ASSERT_EQ(RunCommand(kKwSetVolume, 32768).errorlevel, 0u);
  CapturedLog log;
  const Text text = u"%V/%v";
  EXPECT_EQ(RunCommand(kKwWriteToLog, TextWord(text)).errorlevel, 0u);
  EXPECT_EQ(log.Entries(), std::vector<Text>{u"32768/50"});
}

TEST_F(AlsaAudioTest, PlaySoundIsHeardAndASecondOneIsRefused) {
  ASSERT_TRUE(server_.RecordMonitor());
  const Text path = dir_.File("tone.wav");
  WriteBytes(dir_.path() / "tone.wav", ToneWave(660, 1500, 22050));
  const size_t before = ReadBytes(server_.monitor_path()).size();
  EXPECT_EQ(RunCommand(kKwPlaySound, TextWord(path)).errorlevel, 0u);
  EXPECT_EQ(RunCommand(kKwPlaySound, TextWord(path)).errorlevel, 1u);
  EXPECT_TRUE(AlsaSoundPlaying());  // the first one goes on
  EXPECT_NEAR(WaitForTone(server_.monitor_path(), before), 660, 660 * 0.02);
}

TEST_F(AlsaAudioTest, UnplayableFilesFailAtOnce) {
  WriteBytes(dir_.path() / "notes.txt", "This is not a sound.\n");
  const Text texts[] = {dir_.File("missing.wav"), dir_.File("notes.txt"), u""};
  for (const Text& text : texts) {
    SCOPED_TRACE(Utf16ToUtf8(text));
    EXPECT_EQ(RunCommand(kKwPlaySound, TextWord(text)).errorlevel, 1u);
    EXPECT_FALSE(AlsaSoundPlaying());
  }
  EXPECT_EQ(RunCommand(kKwPlaySound, 0).errorlevel, 1u);
}

TEST_F(AlsaAudioTest, BeepIsHeardAtItsFrequency) {
  ASSERT_TRUE(server_.RecordMonitor());
  const size_t before = ReadBytes(server_.monitor_path()).size();
  EXPECT_EQ(RunCommand(kKwBeep, 300 * 65536 + 880).errorlevel, 0u);
  EXPECT_NEAR(WaitForTone(server_.monitor_path(), before), 880, 880 * 0.02);
  EXPECT_EQ(RunCommand(kKwBeep, 440).errorlevel, 0u);  // no duration: nothing to hear
}

// Standard error, kept in a file while the object lives.
class CapturedStderr {
 public:
  CapturedStderr() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~CapturedStderr() {
    Restore();
    std::fclose(file_);
  }
  std::string Text() {
    Restore();
    std::string text;
    std::rewind(file_);
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  FILE* file_;
  int saved_;
};

TEST(AlsaNoSoundServer, EveryCommandFailsQuietly) {
  TempDir dir;
  const std::string saved = getenv("PULSE_SERVER") ? getenv("PULSE_SERVER") : "";
  setenv("PULSE_SERVER", ("unix:" + (dir.path() / "none").string()).c_str(), 1);
  WriteBytes(dir.path() / "tone.wav", ToneWave(440, 100, 8000));
  const Text path = dir.File("tone.wav");
  CapturedStderr captured;
  EXPECT_EQ(RunCommand(kKwBeep, 100 * 65536 + 440).errorlevel, 1u);
  EXPECT_EQ(RunCommand(kKwPlaySound, TextWord(path)).errorlevel, 1u);
  EXPECT_EQ(RunCommand(kKwSetVolume, 1000).errorlevel, 1u);
  EXPECT_EQ(RunCommand(kKwUpVolume, 1000).errorlevel, 1u);
  EXPECT_EQ(RunCommand(kKwDownVolume, 1000).errorlevel, 1u);
  uint32_t value = 7;
  EXPECT_FALSE(ReadMasterVolume(value));
  EXPECT_EQ(value, 7u);
  {
    CapturedLog log;
    const Text text = u"[%V/%v]";
    EXPECT_EQ(RunCommand(kKwWriteToLog, TextWord(text)).errorlevel, 0u);
    EXPECT_EQ(log.Entries(), std::vector<Text>{u"[/]"});
  }
  EXPECT_EQ(captured.Text(), "");
  if (saved.empty()) {
    unsetenv("PULSE_SERVER");
  } else {
    setenv("PULSE_SERVER", saved.c_str(), 1);
  }
}

}  // namespace
}  // namespace tovrin
