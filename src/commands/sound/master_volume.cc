/*
 * Opens the master control for a single read and closes it on return.
 */
#include "commands/sound/master_volume.h"

#include "commands/sound/audio.h"

namespace tovrin {

bool ReadMasterVolume(uint32_t& value) {
  const std::unique_ptr<MasterVolumeControl> control = OpenMasterVolume();
  return control != nullptr && control->Read(value);
}

}  // namespace tovrin
