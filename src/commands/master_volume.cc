#include "commands/master_volume.h"

namespace tovrin {

// No mixer is carried by this build yet.
bool ReadMasterVolume(uint32_t&) { return false; }

}  // namespace tovrin
