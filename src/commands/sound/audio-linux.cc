// Tones, sound files and the master volume through ALSA's "default" device
// and its simple mixer element "Master": with a sound server, the server's
// default sink and that sink's volume.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/sync.h"
#include "commands/sound/alsa_audio.h"
#include "commands/sound/alsa_library.h"
#include "commands/sound/audio.h"
#include "commands/sound/tone.h"
#include "commands/sound/volume_scale.h"
#include "commands/sound/wave_file.h"

namespace tovrin {
namespace {

constexpr char kDevice[] = "default";
constexpr char kMasterElement[] = "Master";
constexpr unsigned kLatencyUs = 100000;
constexpr size_t kChunkFrames = 2048;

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

  bool Open(unsigned channels, unsigned rate) {
    if (config_.tree() == nullptr) return false;
    if (alsa_.pcm_open_lconf(&pcm_, kDevice, SND_PCM_STREAM_PLAYBACK, 0, config_.tree()) < 0) {
      pcm_ = nullptr;
      return false;
    }
    channels_ = channels;
    // Resampling allowed: a file's rate need not be one the device has.
    return alsa_.pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate,
                                1, kLatencyUs) >= 0;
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

 private:
  const AlsaLibrary& alsa_;
  AlsaConfig config_;  // outlives the stream opened with it
  snd_pcm_t* pcm_ = nullptr;
  unsigned channels_ = 1;
};

// A sound file on its way to the device, owned by the playing thread.
struct Playback {
  std::string bytes;
  WaveSound sound;
  std::unique_ptr<PcmStream> stream;
};

void PlayRoutine(void* arg) {
  {
    std::unique_ptr<Playback> playback(static_cast<Playback*>(arg));
    const WaveSound& sound = playback->sound;
    std::vector<int16_t> chunk(kChunkFrames * sound.channels);
    bool ok = true;
    for (size_t first = 0; ok && first < sound.frames; first += kChunkFrames) {
      const size_t count = std::min(kChunkFrames, sound.frames - first);
      DecodeFrames(sound, first, count, chunk.data());
      ok = playback->stream->Write(chunk.data(), count);
    }
    if (ok) playback->stream->Drain();
  }
  sound_playing.store(false, std::memory_order_release);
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
    if (!stream.Open(1, rate)) return false;
    const uint64_t total = uint64_t{rate} * duration_ms / 1000;
    std::vector<int16_t> chunk(kChunkFrames);
    for (uint64_t first = 0; first < total; first += kChunkFrames) {
      const size_t count = static_cast<size_t>(std::min<uint64_t>(kChunkFrames, total - first));
      ToneSamples(frequency, rate, first, count, total, chunk.data());
      if (!stream.Write(chunk.data(), count)) return false;
    }
    return stream.Drain();
  }

  // The file is read and checked, and the device opened, before this
  // returns, so that what cannot play fails the command; only the playing
  // itself goes on in the background.
  bool PlaySoundFile(const char16_t* path) override {
    if (path == nullptr || path[0] == u'\0') return false;
    auto playback = std::make_unique<Playback>();
    if (!File::ReadAll(path, &playback->bytes) || !ParseWave(playback->bytes, &playback->sound)) {
      return false;
    }
    const AlsaLibrary* alsa = Alsa();
    if (alsa == nullptr) return false;
    if (sound_playing.exchange(true, std::memory_order_acq_rel)) return false;
    playback->stream = std::make_unique<PcmStream>(*alsa);
    Thread thread;
    uint32_t id = 0;
    if (!playback->stream->Open(playback->sound.channels, playback->sound.sample_rate) ||
        !thread.Start(PlayRoutine, playback.get(), &id)) {
      playback.reset();
      sound_playing.store(false, std::memory_order_release);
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
