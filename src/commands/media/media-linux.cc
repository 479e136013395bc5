#include <dirent.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "commands/media/block_device.h"
#include "commands/media/media.h"

// C and POSIX file access only: C++ streams would be set up at the
// daemon's start and stay resident for nothing.

namespace tovrin {
namespace {

struct OpenDevice {
  int fd;
  std::string name;  // "sdb", "sr0"
};

// Reads "MAJOR:MINOR" from a sysfs `dev` attribute.
bool ReadDeviceNumber(const std::string& attribute, dev_t& number) {
  std::FILE* file = std::fopen(attribute.c_str(), "re");
  if (!file) return false;
  unsigned major_number = 0, minor_number = 0;
  const bool read = std::fscanf(file, "%u:%u", &major_number, &minor_number) == 2;
  std::fclose(file);
  if (read) number = makedev(major_number, minor_number);
  return read;
}

// Undoes the octal escapes (\040 for a blank) of a mountinfo field.
std::string Unescape(const char* field) {
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string text;
  for (const char* at = field; *at; ++at) {
    if (at[0] == '\\' && octal(at[1]) && octal(at[2]) && octal(at[3])) {
      text.push_back(static_cast<char>((at[1] - '0') * 64 + (at[2] - '0') * 8 + (at[3] - '0')));
      at += 3;
    } else {
      text.push_back(*at);
    }
  }
  return text;
}

// The mount points, in table order, of the file systems whose device
// number is in `numbers`.
std::vector<std::string> MountPointsOf(const std::vector<dev_t>& numbers) {
  std::vector<std::string> points;
  std::FILE* table = std::fopen("/proc/self/mountinfo", "re");
  if (!table) return points;
  char* line = nullptr;
  size_t capacity = 0;
  while (getline(&line, &capacity, table) > 0) {
    // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT ...
    char* rest = nullptr;
    const char* fields[5] = {};
    int count = 0;
    for (char* field = strtok_r(line, " \n", &rest); field && count < 5; field = strtok_r(nullptr, " \n", &rest)) {
      fields[count++] = field;
    }
    unsigned major_number = 0, minor_number = 0;
    if (count == 5 && std::sscanf(fields[2], "%u:%u", &major_number, &minor_number) == 2 &&
        std::find(numbers.begin(), numbers.end(), makedev(major_number, minor_number)) != numbers.end()) {
      points.push_back(Unescape(fields[4]));
    }
  }
  std::free(line);
  std::fclose(table);
  return points;
}

class BlockDeviceMedia : public MediaDevices {
 public:
  explicit BlockDeviceMedia(BlockDeviceRoots roots) : roots_(std::move(roots)) {}

  DriveType DriveTypeOf(char16_t letter) override {
    const std::string name = BlockDeviceName(letter);
    return name.empty() ? DriveType::kOther : BlockDeviceType(roots_.sysfs, name);
  }

  // Read-only whatever the type: the tray and lock requests need no more,
  // and a write-protected medium would refuse a writer. Non-blocking, so
  // that a drive with no medium or an open tray can still be opened.
  bool OpenVolume(char16_t letter, VolumeAccess, VolumeHandle& volume) override {
    const std::string name = BlockDeviceName(letter);
    const int fd = open((roots_.dev + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    volume = reinterpret_cast<VolumeHandle>(new OpenDevice{fd, name});
    return true;
  }

  bool Request(VolumeHandle volume, MediaRequest request) override {
    const OpenDevice& device = *reinterpret_cast<OpenDevice*>(volume);
    switch (request) {
      case MediaRequest::kLockVolume:
        return false;  // Linux has no exclusive volume lock to take
      case MediaRequest::kDismountVolume:
        return UnmountAll(device);
      case MediaRequest::kAllowRemoval:
        return ioctl(device.fd, CDROM_LOCKDOOR, 0) == 0;
      case MediaRequest::kEject:
        return ioctl(device.fd, CDROMEJECT, 0) == 0;
      case MediaRequest::kLoad:
        return ioctl(device.fd, CDROMCLOSETRAY, 0) == 0;
    }
    return false;
  }

  void CloseVolume(VolumeHandle volume) override {
    OpenDevice* device = reinterpret_cast<OpenDevice*>(volume);
    close(device->fd);
    delete device;
  }

 private:
  // Unmounts every file system that lives on the opened device or one of
  // its partitions, found by device number: the names a mount was given
  // (symbolic links, labels) do not matter. Only a real block device is
  // looked for; true when nothing of it is left mounted.
  bool UnmountAll(const OpenDevice& device) {
    struct stat status;
    if (fstat(device.fd, &status) != 0 || !S_ISBLK(status.st_mode)) return false;
    std::vector<dev_t> numbers = {status.st_rdev};
    // Its partitions are the entries of its sysfs folder named after it.
    const std::string disk = roots_.sysfs + "/block/" + device.name;
    if (DIR* folder = opendir(disk.c_str())) {
      while (const dirent* entry = readdir(folder)) {
        dev_t number;
        if (std::strncmp(entry->d_name, device.name.c_str(), device.name.size()) == 0 &&
            ReadDeviceNumber(disk + "/" + entry->d_name + "/dev", number)) {
          numbers.push_back(number);
        }
      }
      closedir(folder);
    }
    const std::vector<std::string> points = MountPointsOf(numbers);
    // Mounts nested inside others come later in the table: undo them first.
    bool all = true;
    for (auto point = points.rbegin(); point != points.rend(); ++point) {
      if (umount2(point->c_str(), 0) != 0) all = false;
    }
    return all;
  }

  BlockDeviceRoots roots_;
};

}  // namespace

std::unique_ptr<MediaDevices> MakeBlockDeviceMedia(const BlockDeviceRoots& roots) {
  return std::make_unique<BlockDeviceMedia>(roots);
}

MediaDevices& PlatformMediaDevices() {
  static const std::unique_ptr<MediaDevices> media = MakeBlockDeviceMedia(BlockDeviceRoots());
  return *media;
}

}  // namespace tovrin
