// The master volume of the computer's default mixer, as a value from 0
// (silent) to 65535 (loudest). Read by the log's %V and %v, read and written
// by the volume commands.
#pragma once

#include <cstdint>

namespace tovrin {

/// Reads the master volume into `value` (0 to 65535). Returns false, with
/// `value` untouched, when there is no mixer or no master control or the
/// read fails.
bool ReadMasterVolume(uint32_t& value);

}  // namespace tovrin
