/*
 * Keeps the replaceable audio instance in one atomic pointer; while that is null, callers get the
 * platform's own instance, and volume controls come from whichever applies.
 */
#include "commands/sound/audio.h"

#include <atomic>

namespace tovrin {
namespace {

std::atomic<Audio*> installed{nullptr};

}  // namespace

Audio& TheAudio() {
  Audio* audio = installed.load(std::memory_order_acquire);
  return audio != nullptr ? *audio : PlatformAudio();
}

Audio* SetAudio(Audio* audio) { return installed.exchange(audio, std::memory_order_acq_rel); }

std::unique_ptr<MasterVolumeControl> OpenMasterVolume() { return TheAudio().OpenMasterVolume(); }

}  // namespace tovrin
