/*
 * Turns the two drive commands into one sequence of capability calls: check the type, open, send
 * requests, close. The drive type picks the access, and only the last request decides the outcome.
 */
#include "commands/media/media_commands.h"

#include "commands/media/media.h"

namespace tovrin {

bool MediaControl(char16_t letter, MediaOperation operation) {
  if (letter == 0) return false;
  MediaDevices& devices = TheMediaDevices();
  VolumeAccess access;
  switch (devices.DriveTypeOf(letter)) {
    case DriveType::kRemovable:
      access = VolumeAccess::kReadWrite;
      break;
    case DriveType::kOptical:
      access = VolumeAccess::kRead;
      break;
    default:
      return false;
  }
  VolumeHandle volume = 0;
  if (!devices.OpenVolume(letter, access, volume)) return false;
  if (operation == MediaOperation::kEject) {
    // A volume in use cannot be locked or dismounted; the eject is tried
    // anyway and its own answer decides.
    devices.Request(volume, MediaRequest::kLockVolume);
    // These go through the same open volume as the eject, because closing it would end the lock.
    devices.Request(volume, MediaRequest::kDismountVolume);
    devices.Request(volume, MediaRequest::kAllowRemoval);
  }
  const bool done =
      devices.Request(volume, operation == MediaOperation::kEject ? MediaRequest::kEject : MediaRequest::kLoad);
  devices.CloseVolume(volume);
  return done;
}

void EjectDeviceCommand(TaskContext& context, uintptr_t argument) {
  // Success alone writes errorlevel, so a failure shows only if the caller set it to nonzero
  // beforehand. The mask drops higher bits: 0x10045 becomes 0x45, the letter E.
  if (MediaControl(static_cast<char16_t>(argument & 0xFFFF), MediaOperation::kEject)) context.errorlevel = 0;
}

void LoadDeviceCommand(TaskContext& context, uintptr_t argument) {
  if (MediaControl(static_cast<char16_t>(argument & 0xFFFF), MediaOperation::kLoad)) context.errorlevel = 0;
}

}  // namespace tovrin
