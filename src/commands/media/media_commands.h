// The commands that work a drive's tray or slot: ejectdevice and
// loaddevice. Neither writes a log line; each reports through errorlevel.
#pragma once

#include <cstdint>

#include "exec/task_context.h"

namespace tovrin {

enum class MediaOperation { kEject, kLoad };

/// Ejects or loads the medium of the removable or optical drive `letter`
/// (as written). Any other drive is refused before its device is opened.
/// An eject first tries to lock and dismount the volume and to allow
/// removal, whatever those answer. Returns the outcome of the eject or load
/// request itself; the device is closed on every path that opened it.
bool MediaControl(char16_t letter, MediaOperation operation);

/// Handlers of `ejectdevice` and `loaddevice`: the argument's low 16 bits
/// are the drive letter.
void EjectDeviceCommand(TaskContext& context, uintptr_t argument);
void LoadDeviceCommand(TaskContext& context, uintptr_t argument);

}  // namespace tovrin
