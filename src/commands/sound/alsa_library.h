// libasound, loaded when a task first makes a sound or touches the volume:
// with the sound server's plugin it costs the daemon about 4 MB that an idle
// service should not carry. Linux only.
#pragma once

#include <alsa/asoundlib.h>

namespace tovrin {

struct AlsaLibrary {
  decltype(&snd_config_update_r) config_update_r;
  decltype(&snd_config_update_free) config_update_free;
  decltype(&snd_config_delete) config_delete;
  decltype(&snd_pcm_open_lconf) pcm_open_lconf;
  decltype(&snd_pcm_set_params) pcm_set_params;
  decltype(&snd_pcm_writei) pcm_writei;
  decltype(&snd_pcm_recover) pcm_recover;
  decltype(&snd_pcm_drain) pcm_drain;
  decltype(&snd_pcm_drop) pcm_drop;
  decltype(&snd_pcm_close) pcm_close;
  decltype(&snd_ctl_open_lconf) ctl_open_lconf;
  decltype(&snd_ctl_close) ctl_close;
  decltype(&snd_hctl_open_ctl) hctl_open_ctl;
  decltype(&snd_hctl_close) hctl_close;
  decltype(&snd_mixer_open) mixer_open;
  decltype(&snd_mixer_attach_hctl) mixer_attach_hctl;
  decltype(&snd_mixer_selem_register) mixer_selem_register;
  decltype(&snd_mixer_load) mixer_load;
  decltype(&snd_mixer_close) mixer_close;
  decltype(&snd_mixer_selem_id_malloc) selem_id_malloc;
  decltype(&snd_mixer_selem_id_free) selem_id_free;
  decltype(&snd_mixer_selem_id_set_name) selem_id_set_name;
  decltype(&snd_mixer_selem_id_set_index) selem_id_set_index;
  decltype(&snd_mixer_find_selem) mixer_find_selem;
  decltype(&snd_mixer_selem_has_playback_volume) selem_has_playback_volume;
  decltype(&snd_mixer_selem_get_playback_volume_range) selem_get_playback_volume_range;
  decltype(&snd_mixer_selem_get_playback_volume) selem_get_playback_volume;
  decltype(&snd_mixer_selem_set_playback_volume_all) selem_set_playback_volume_all;
};

/// Returns libasound's functions, loading it on the first call (with its
/// error messages silenced: the service's standard error is not a place for
/// them); null when it or a function is missing. Thread-safe; never unloaded.
const AlsaLibrary* Alsa();

/// A fresh copy of ALSA's configuration, read for one command: the shared
/// copy would keep what it found at first use, so a sound server started
/// after the service would never be found.
class AlsaConfig {
 public:
  explicit AlsaConfig(const AlsaLibrary& alsa);
  ~AlsaConfig();
  AlsaConfig(const AlsaConfig&) = delete;
  AlsaConfig& operator=(const AlsaConfig&) = delete;
  /// The configuration tree; null when it could not be read.
  snd_config_t* tree() const { return top_; }

 private:
  const AlsaLibrary& alsa_;
  snd_config_t* top_ = nullptr;
  snd_config_update_t* update_ = nullptr;
};

}  // namespace tovrin
