/*
 * Binds libasound at run time and hands out its functions as one table, complete or not at all.
 * Alsa() runs Load once, which opens the library, looks up each symbol and then silences its
 * messages. AlsaConfig works through that table, so it can only be built after Alsa() has returned
 * non-null.
 */
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

#include "commands/sound/alsa_library.h"

namespace tovrin {
namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Function is deduced from the table's member, so the cast takes the type that ALSA's header
// declares. The compiler cannot check the name against the member: a mismatched pair would still
// build.
template <typename Function>
bool Resolve(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

bool Load(AlsaLibrary* alsa) {
  // RTLD_NOW makes an unresolvable library fail here and not in the middle of a later call;
  // RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  decltype(&snd_lib_error_set_handler) set_error_handler;
  // The chain stops at the first missing symbol and leaves the later members unset, so a table
  // from a failed Load must not be used.
  const bool resolved =
      Resolve(library, "snd_lib_error_set_handler", &set_error_handler) &&
      Resolve(library, "snd_config_update_r", &alsa->config_update_r) &&
      Resolve(library, "snd_config_update_free", &alsa->config_update_free) &&
      Resolve(library, "snd_config_delete", &alsa->config_delete) &&
      Resolve(library, "snd_pcm_open_lconf", &alsa->pcm_open_lconf) &&
      Resolve(library, "snd_pcm_set_params", &alsa->pcm_set_params) &&
      Resolve(library, "snd_pcm_writei", &alsa->pcm_writei) &&
      Resolve(library, "snd_pcm_recover", &alsa->pcm_recover) &&
      Resolve(library, "snd_pcm_drain", &alsa->pcm_drain) &&
      Resolve(library, "snd_pcm_drop", &alsa->pcm_drop) &&
      Resolve(library, "snd_pcm_close", &alsa->pcm_close) &&
      Resolve(library, "snd_ctl_open_lconf", &alsa->ctl_open_lconf) &&
      Resolve(library, "snd_ctl_close", &alsa->ctl_close) &&
      Resolve(library, "snd_hctl_open_ctl", &alsa->hctl_open_ctl) &&
      Resolve(library, "snd_hctl_close", &alsa->hctl_close) &&
      Resolve(library, "snd_mixer_open", &alsa->mixer_open) &&
      Resolve(library, "snd_mixer_attach_hctl", &alsa->mixer_attach_hctl) &&
      Resolve(library, "snd_mixer_selem_register", &alsa->mixer_selem_register) &&
      Resolve(library, "snd_mixer_load", &alsa->mixer_load) &&
      Resolve(library, "snd_mixer_close", &alsa->mixer_close) &&
      Resolve(library, "snd_mixer_selem_id_malloc", &alsa->selem_id_malloc) &&
      Resolve(library, "snd_mixer_selem_id_free", &alsa->selem_id_free) &&
      Resolve(library, "snd_mixer_selem_id_set_name", &alsa->selem_id_set_name) &&
      Resolve(library, "snd_mixer_selem_id_set_index", &alsa->selem_id_set_index) &&
      Resolve(library, "snd_mixer_find_selem", &alsa->mixer_find_selem) &&
      Resolve(library, "snd_mixer_selem_has_playback_volume", &alsa->selem_has_playback_volume) &&
      Resolve(library, "snd_mixer_selem_get_playback_volume_range", &alsa->selem_get_playback_volume_range) &&
      Resolve(library, "snd_mixer_selem_get_playback_volume", &alsa->selem_get_playback_volume) &&
      Resolve(library, "snd_mixer_selem_set_playback_volume_all", &alsa->selem_set_playback_volume_all);
  if (!resolved) return false;  // stays loaded: unloading is not safe once touched
  set_error_handler(IgnoreAlsaError);
  return true;
}

}  // namespace

const AlsaLibrary* Alsa() {
  static AlsaLibrary alsa;
  static bool loaded = false;
  static std::once_flag once;
  // A failed load counts as done too, so it is not tried again while the process lives. Concurrent
  // first callers wait here, which lets loaded be read without a lock.
  std::call_once(once, [] { loaded = Load(&alsa); });
  return loaded ? &alsa : nullptr;
}

AlsaConfig::AlsaConfig(const AlsaLibrary& alsa) : alsa_(alsa) {
  // Both pointers start out null, which makes ALSA read its files anew; the null argument selects
  // its default ones.
  if (alsa_.config_update_r(&top_, &update_, nullptr) < 0) top_ = nullptr;
}

AlsaConfig::~AlsaConfig() {
  if (top_ != nullptr) alsa_.config_delete(top_);
  if (update_ != nullptr) alsa_.config_update_free(update_);
}

}  // namespace tovrin
