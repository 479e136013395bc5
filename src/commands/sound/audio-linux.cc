// Tones, sound files and the master volume through ALSA's "default" device
// and its simple mixer element "Master": with a sound server, the server's
// default sink and that sink's volume.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/sync.h"
#include "base/text.h"
#include "commands/sound/alsa_audio.h"
#include "commands/sound/alsa_library.h"
#include "commands/sound/audio.h"
#include "commands/sound/audio_commands.h"
#include "commands/sound/tone.h"
#include "commands/sound/volume_scale.h"
#include "commands/sound/wave_file.h"

namespace tovrin {
namespace {

constexpr char kDevice[] = "default";
constexpr char kMasterElement[] = "Master";
// A sound file plays in the background: a buffer this long rides out a busy
// machine.
constexpr unsigned kLatencyUs = 100000;
// A tone holds its worker until it has been played, and a sound server
// plays out what its sink buffers before a drain ends: a short buffer, asked
// for, keeps the wait near the tone's own duration.
constexpr unsigned kToneLatencyUs = 20000;
constexpr size_t kChunkFrames = 2048;
// How long a stop waits for the playing thread: it looks at the request
// after each block, and a block fits in the device's buffer.
constexpr uint32_t kStopWaitMs = 5000;

// At most one sound file plays at a time, as on Windows.
std::atomic<bool> sound_playing{false};

// A playback stream of signed 16-bit frames on the default device.
class PcmStream {
 public:
  explicit PcmStream(const AlsaLibrary& alsa) : alsa_(alsa), config_(alsa) {}
  ~PcmStream() {
    if (pcm_ != nullptr) alsa_.pcm_close(pcm_);
  }
  PcmStream(const PcmStream&) = delete;
  PcmStream& operator=(const PcmStream&) = delete;

  bool Open(unsigned channels, unsigned rate, unsigned latency_us) {
    if (config_.tree() == nullptr) return false;
    if (alsa_.pcm_open_lconf(&pcm_, kDevice, SND_PCM_STREAM_PLAYBACK, 0, config_.tree()) < 0) {
      pcm_ = nullptr;
      return false;
    }
    channels_ = channels;
    // Resampling allowed: a file's rate need not be one the device has.
    return alsa_.pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate,
                                1, latency_us) >= 0;
  }

  bool Write(const int16_t* samples, size_t frames) {
    while (frames > 0) {
      const snd_pcm_sframes_t written = alsa_.pcm_writei(pcm_, samples, frames);
      if (written < 0) {
        if (alsa_.pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
        continue;
      }
      samples += static_cast<size_t>(written) * channels_;
      frames -= static_cast<size_t>(written);
    }
    return true;
  }

  /// Returns once everything written has been played.
  bool Drain() { return alsa_.pcm_drain(pcm_) >= 0; }

  /// Throws away what is written and not yet played.
  void Drop() { alsa_.pcm_drop(pcm_); }

 private:
  const AlsaLibrary& alsa_;
  AlsaConfig config_;  // outlives the stream opened with it
  snd_pcm_t* pcm_ = nullptr;
  unsigned channels_ = 1;
};

// A sound file opened for playing: only a regular file, so that a FIFO or a
// device cannot keep a worker waiting or feed it without end. A device is
// not even opened (some act on an open); what is opened is opened without
// blocking, since the open of a FIFO that replaced the file in between
// would wait for a writer, and is looked at again.
class SoundFile : public WaveSource {
 public:
  ~SoundFile() override {
    if (fd_ >= 0) close(fd_);
  }
  bool Open(const char16_t* path) {
    const std::string name = Utf16ToUtf8(path);
    struct stat st;
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    fd_ = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    return fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  }
  int64_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const ssize_t got = pread(fd_, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
  }

 private:
  int fd_ = -1;
};

// A sound file on its way to the device, owned by the playing thread.
struct Playback {
  SoundFile file;
  WaveStream wave;
  std::unique_ptr<PcmStream> stream;
};

// Set by a playsound without a name; the playing thread stops at its next
// block.
std::atomic<bool> stop_requested{false};

// Which sound plays: the count of sounds started, so that a stop waits for
// the one it stopped and not for one started after it. The lock and the
// condition are never destroyed: a playing thread may still use them while
// the process ends.
std::mutex& playing_lock = *new std::mutex;
std::condition_variable& playing_changed = *new std::condition_variable;
uint64_t sounds_started = 0;

// Marks a sound as playing; false when one already plays.
bool BeginSound() {
  std::lock_guard<std::mutex> hold(playing_lock);
  if (sound_playing.load(std::memory_order_relaxed)) return false;
  sound_playing.store(true, std::memory_order_release);
  stop_requested.store(false, std::memory_order_release);
  ++sounds_started;
  return true;
}

void EndSound() {
  std::lock_guard<std::mutex> hold(playing_lock);
  sound_playing.store(false, std::memory_order_release);
  playing_changed.notify_all();
}

void PlayRoutine(void* arg) {
  {
    std::unique_ptr<Playback> playback(static_cast<Playback*>(arg));
    std::vector<int16_t> chunk(kChunkFrames * playback->wave.sound().channels);
    bool ok = true;
    bool stopped = false;
    for (;;) {
      if (stop_requested.load(std::memory_order_acquire)) {
        stopped = true;
        break;
      }
      const size_t count = playback->wave.ReadFrames(kChunkFrames, chunk.data());
      if (count == 0) break;
      ok = playback->stream->Write(chunk.data(), count);
      if (!ok) break;
    }
    if (stopped) {
      playback->stream->Drop();
    } else if (ok) {
      playback->stream->Drain();
    }
  }
  EndSound();
}

// Stops the sound that plays, if one does, and returns once its device is
// closed; false when it did not end in time.
bool StopSound() {
  std::unique_lock<std::mutex> hold(playing_lock);
  if (!sound_playing.load(std::memory_order_relaxed)) return true;
  const uint64_t stopping = sounds_started;
  stop_requested.store(true, std::memory_order_release);
  return playing_changed.wait_for(hold, std::chrono::milliseconds(kStopWaitMs), [stopping] {
    return !sound_playing.load(std::memory_order_relaxed) || sounds_started != stopping;
  });
}

class AlsaMasterVolume : public MasterVolumeControl {
 public:
  explicit AlsaMasterVolume(const AlsaLibrary& alsa) : alsa_(alsa), config_(alsa) {}
  ~AlsaMasterVolume() override {
    if (mixer_ != nullptr) alsa_.mixer_close(mixer_);  // closes the attached control too
  }

  bool Open() {
    if (config_.tree() == nullptr) return false;
    snd_ctl_t* ctl = nullptr;
    if (alsa_.ctl_open_lconf(&ctl, kDevice, 0, config_.tree()) < 0) return false;
    snd_hctl_t* hctl = nullptr;
    if (alsa_.hctl_open_ctl(&hctl, ctl) < 0) {
      alsa_.ctl_close(ctl);
      return false;
    }
    if (alsa_.mixer_open(&mixer_, 0) < 0) {
      mixer_ = nullptr;
      alsa_.hctl_close(hctl);
      return false;
    }
    if (alsa_.mixer_attach_hctl(mixer_, hctl) < 0) return false;  // it closed hctl
    if (alsa_.mixer_selem_register(mixer_, nullptr, nullptr) < 0 || alsa_.mixer_load(mixer_) < 0) return false;
    snd_mixer_selem_id_t* id = nullptr;
    if (alsa_.selem_id_malloc(&id) < 0) return false;
    alsa_.selem_id_set_name(id, kMasterElement);
    alsa_.selem_id_set_index(id, 0);
    element_ = alsa_.mixer_find_selem(mixer_, id);
    alsa_.selem_id_free(id);
    if (element_ == nullptr || !alsa_.selem_has_playback_volume(element_)) return false;
    return alsa_.selem_get_playback_volume_range(element_, &min_, &max_) >= 0 && min_ < max_;
  }

  bool Read(uint32_t& value) override {
    long raw = 0;
    if (alsa_.selem_get_playback_volume(element_, SND_MIXER_SCHN_FRONT_LEFT, &raw) < 0) return false;
    value = VolumeFromControl(raw, min_, max_);
    return true;
  }

  bool Write(uint32_t value) override {
    return alsa_.selem_set_playback_volume_all(element_, VolumeToControl(value, min_, max_)) >= 0;
  }

  uint32_t Steps() override {
    const uint64_t range = static_cast<uint64_t>(max_) - static_cast<uint64_t>(min_);
    return range < kMaxVolume ? static_cast<uint32_t>(range) : kMaxVolume;
  }

 private:
  const AlsaLibrary& alsa_;
  AlsaConfig config_;
  snd_mixer_t* mixer_ = nullptr;
  snd_mixer_elem_t* element_ = nullptr;
  long min_ = 0;
  long max_ = 0;
};

class AlsaAudio : public Audio {
 public:
  // The tone is made here: there is no speaker to program, and the sound
  // card's own beep control is missing on most machines.
  bool Beep(uint32_t frequency, uint32_t duration_ms) override {
    const AlsaLibrary* alsa = Alsa();
    if (alsa == nullptr) return false;
    // A rate that can carry the tone; 48 kHz for every audible one.
    const uint32_t rate = frequency < 24000 ? 48000 : 96000;
    PcmStream stream(*alsa);
    if (!stream.Open(1, rate, kToneLatencyUs)) return false;
    const uint64_t total = uint64_t{rate} * duration_ms / 1000;
    std::vector<int16_t> chunk(kChunkFrames);
    for (uint64_t first = 0; first < total; first += kChunkFrames) {
      const size_t count = static_cast<size_t>(std::min<uint64_t>(kChunkFrames, total - first));
      ToneSamples(frequency, rate, first, count, total, chunk.data());
      if (!stream.Write(chunk.data(), count)) return false;
    }
    return stream.Drain();
  }

  // The file's header is read and checked, and the device opened, before
  // this returns, so that what cannot play fails the command; only the
  // playing itself goes on in the background, reading the file as it goes.
  // No name stops the sound that plays, as on Windows.
  bool PlaySoundFile(const char16_t* path) override {
    if (path == nullptr || path[0] == u'\0') return StopSound();
    auto playback = std::make_unique<Playback>();
    if (!playback->file.Open(path) || !playback->wave.Open(&playback->file)) return false;
    const AlsaLibrary* alsa = Alsa();
    if (alsa == nullptr) return false;
    if (!BeginSound()) return false;
    playback->stream = std::make_unique<PcmStream>(*alsa);
    Thread thread;
    uint32_t id = 0;
    const WaveSound& sound = playback->wave.sound();
    if (!playback->stream->Open(sound.channels, sound.sample_rate, kLatencyUs) ||
        !thread.Start(PlayRoutine, playback.get(), &id)) {
      playback.reset();
      EndSound();
      return false;
    }
    playback.release();  // the thread owns it now
    return true;  // the thread goes on on its own
  }

  std::unique_ptr<MasterVolumeControl> OpenMasterVolume() override {
    const AlsaLibrary* alsa = Alsa();
    if (alsa == nullptr) return nullptr;
    auto control = std::make_unique<AlsaMasterVolume>(*alsa);
    if (!control->Open()) return nullptr;
    return control;
  }
};

}  // namespace

bool AlsaSoundPlaying() { return sound_playing.load(std::memory_order_acquire); }

Audio& PlatformAudio() {
  static AlsaAudio audio;
  return audio;
}

}  // namespace tovrin
