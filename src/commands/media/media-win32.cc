/*
 * Carries out the media capability with Win32 volume handles and device control codes. A drive
 * letter becomes a root path for the type query and a device path for opening. The opened handle
 * travels through Request as an opaque integer until CloseVolume releases it.
 */
#include <windows.h>
#include <winioctl.h>

#include "commands/media/media.h"

namespace tovrin {
namespace {

DWORD ControlCode(MediaRequest request) {
  switch (request) {
    case MediaRequest::kLockVolume:
      return FSCTL_LOCK_VOLUME;
    case MediaRequest::kDismountVolume:
      return FSCTL_DISMOUNT_VOLUME;
    case MediaRequest::kAllowRemoval:
      return IOCTL_STORAGE_MEDIA_REMOVAL;
    case MediaRequest::kEject:
      return IOCTL_STORAGE_EJECT_MEDIA;
    case MediaRequest::kLoad:
      return IOCTL_STORAGE_LOAD_MEDIA;
  }
  return 0;
}

class Win32Media : public MediaDevices {
 public:
  DriveType DriveTypeOf(char16_t letter) override {
    // For letter E this is "E:\"; GetDriveTypeW needs the trailing backslash.
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
    switch (GetDriveTypeW(root)) {
      case DRIVE_REMOVABLE:
        return DriveType::kRemovable;
      case DRIVE_CDROM:
        return DriveType::kOptical;
      default:
        return DriveType::kOther;
    }
  }

  bool OpenVolume(char16_t letter, VolumeAccess access, VolumeHandle& volume) override {
    // For letter E this is "\\.\E:". A trailing backslash would name the root folder instead of
    // the volume device.
    const wchar_t path[] = {L'\\', L'\\', L'.', L'\\', static_cast<wchar_t>(letter), L':', 0};
    const DWORD rights = access == VolumeAccess::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // Sharing both ways lets the open succeed while other programs hold the volume open for
    // reading or writing.
    HANDLE handle =
        CreateFileW(path, rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    volume = reinterpret_cast<VolumeHandle>(handle);
    return true;
  }

  bool Request(VolumeHandle volume, MediaRequest request) override {
    // Only kAllowRemoval sends this structure; the other requests pass null with size 0.
    PREVENT_MEDIA_REMOVAL allow = {};
    allow.PreventMediaRemoval = FALSE;
    const bool with_input = request == MediaRequest::kAllowRemoval;
    DWORD returned = 0;
    return DeviceIoControl(reinterpret_cast<HANDLE>(volume), ControlCode(request), with_input ? &allow : nullptr,
                           with_input ? sizeof allow : 0, nullptr, 0, &returned, nullptr) != FALSE;
  }

  void CloseVolume(VolumeHandle volume) override { CloseHandle(reinterpret_cast<HANDLE>(volume)); }
};

}  // namespace

MediaDevices& PlatformMediaDevices() {
  static Win32Media media;
  return media;
}

}  // namespace tovrin
