// The capability of working the tray or slot of a removable or optical
// drive. One process-wide instance: the platform's, or a recording fake that
// a test installs so that no real drive is touched. Windows: the drive's
// volume device and its storage and file-system control codes. Linux: the
// block device that the drive's character names, and the CD-ROM requests.
#pragma once

#include <cstdint>

namespace tovrin {

enum class DriveType {
  kOther,      // fixed, network, RAM disk, none: never opened
  kRemovable,  // opened for reading and writing
  kOptical,    // opened for reading
};

enum class VolumeAccess { kRead, kReadWrite };

/// The requests sent to an open volume, named after their Windows control
/// codes.
enum class MediaRequest {
  kLockVolume,      // FSCTL_LOCK_VOLUME
  kDismountVolume,  // FSCTL_DISMOUNT_VOLUME
  kAllowRemoval,    // IOCTL_STORAGE_MEDIA_REMOVAL with removal allowed
  kEject,           // IOCTL_STORAGE_EJECT_MEDIA
  kLoad,            // IOCTL_STORAGE_LOAD_MEDIA
};

/// An open volume device (opaque).
using VolumeHandle = uintptr_t;

class MediaDevices {
 public:
  virtual ~MediaDevices() = default;

  /// Returns the type of the drive that `letter` (as written, any case)
  /// names.
  virtual DriveType DriveTypeOf(char16_t letter) = 0;
  /// Opens the volume device of `letter` with `access`, shared for reading
  /// and writing; false when it cannot be opened.
  virtual bool OpenVolume(char16_t letter, VolumeAccess access, VolumeHandle& volume) = 0;
  /// Sends one request; true when the device carried it out.
  virtual bool Request(VolumeHandle volume, MediaRequest request) = 0;
  /// Closes a volume that OpenVolume opened (which also ends its lock).
  virtual void CloseVolume(VolumeHandle volume) = 0;
};

/// Returns the process-wide media capability: the platform's unless a test
/// installed another.
MediaDevices& TheMediaDevices();

/// Makes `devices` (kept by the caller) the process-wide capability; null
/// restores the platform's. Call while no task runs.
void InstallMediaDevices(MediaDevices* devices);

/// Returns the platform's capability (made on first use, lives for the
/// process).
MediaDevices& PlatformMediaDevices();

}  // namespace tovrin
