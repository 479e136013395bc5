// How a drive letter of the media commands names a Linux block device, and
// how that device's type is read from sysfs. Plain computation on a folder
// tree, so that it is tested with a tree of the test's own on every build.
#pragma once

#include <memory>
#include <string>

#include "commands/media/media.h"

namespace tovrin {

/// Returns the block device that `letter` names: "sda" to "sdz" for a to z
/// in either case, "sr0" to "sr9" for 0 to 9; empty for anything else.
std::string BlockDeviceName(char16_t letter);

/// Returns the type of block device `name` as the sysfs tree at
/// `sysfs_root` describes it: an srN that exists is optical, an sdX whose
/// `removable` attribute is 1 is removable, anything else is kOther.
DriveType BlockDeviceType(const std::string& sysfs_root, const std::string& name);

/// Where the Linux media capability looks: sysfs and the device folder.
struct BlockDeviceRoots {
  std::string sysfs = "/sys";
  std::string dev = "/dev";
};

/// Returns a Linux media capability that reads drive types under
/// `roots.sysfs` and opens devices under `roots.dev` (Linux build only).
std::unique_ptr<MediaDevices> MakeBlockDeviceMedia(const BlockDeviceRoots& roots);

}  // namespace tovrin
