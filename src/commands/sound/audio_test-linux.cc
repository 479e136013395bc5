// The audio commands against a real sound server: a private PulseAudio with
// a null sink, reached through ALSA's "default" device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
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
  const Text texts[] = {dir_.File("missing.wav"), dir_.File("notes.txt"), dir_.File("")};
  for (const Text& text : texts) {
    SCOPED_TRACE(Utf16ToUtf8(text));
    EXPECT_EQ(RunCommand(kKwPlaySound, TextWord(text)).errorlevel, 1u);
    EXPECT_FALSE(AlsaSoundPlaying());
  }
}

// An hour of silence: a sparse file, read as it plays.
void WriteLongRecording(const std::filesystem::path& path) {
  const uint32_t rate = 48000;
  const uint32_t bytes = rate * 2 * 3600;
  std::string header = ToneWave(440, 0, rate);
  header.replace(40, 4, std::string{static_cast<char>(bytes), static_cast<char>(bytes >> 8),
                                    static_cast<char>(bytes >> 16), static_cast<char>(bytes >> 24)});
  WriteBytes(path, header);
  std::filesystem::resize_file(path, header.size() + bytes);
}

TEST_F(AlsaAudioTest, ALongRecordingPlaysAndNoNameStopsIt) {
  WriteLongRecording(dir_.path() / "hour.wav");
  const Text hour = dir_.File("hour.wav");
  const Text empty;
  ASSERT_EQ(RunCommand(kKwPlaySound, TextWord(hour)).errorlevel, 0u);
  EXPECT_TRUE(AlsaSoundPlaying());
  for (const uintptr_t no_name : {TextWord(empty), uintptr_t{0}}) {
    // The sound that plays ends before the command returns; with none
    // playing there is nothing to stop, which is no failure either.
    EXPECT_EQ(RunCommand(kKwPlaySound, no_name).errorlevel, 0u);
    EXPECT_FALSE(AlsaSoundPlaying());
  }
  // The device is free for the next sound at once.
  WriteBytes(dir_.path() / "tone.wav", ToneWave(660, 200, 22050));
  EXPECT_EQ(RunCommand(kKwPlaySound, TextWord(dir_.File("tone.wav"))).errorlevel, 0u);
}

// Runs playsound on `path` on a thread of its own; whether it returned
// within 20 s without anything written to a FIFO. A FIFO that still holds
// the command is given a writer, so that the test ends either way.
bool PlaySoundReturns(const std::string& path, uint32_t* errorlevel) {
  const Text text = Utf8ToUtf16(path);
  Event done(Event::Mode::kManualReset, false);
  std::thread player([&] {
    *errorlevel = RunCommand(kKwPlaySound, TextWord(text)).errorlevel;
    done.Set();
  });
  const bool returned = done.Wait(20000) == WaitResult::kSignaled;
  if (!returned) close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
  player.join();
  return returned;
}

// What is not a regular file is refused before anything is read from it:
// the endless /dev/zero once took all memory, and a FIFO with no writer
// held its worker for ever.
TEST(AlsaPlaySound, OnlyRegularFilesAreRead) {
  TempDir dir;
  const std::string fifo = (dir.path() / "fifo.wav").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder.wav");
  for (const std::string& path : {std::string("/dev/zero"), fifo, (dir.path() / "folder.wav").string()}) {
    SCOPED_TRACE(path);
    uint32_t errorlevel = 0;
    EXPECT_TRUE(PlaySoundReturns(path, &errorlevel));
    EXPECT_EQ(errorlevel, 1u);
    EXPECT_FALSE(AlsaSoundPlaying());
  }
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
