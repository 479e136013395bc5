#include "commands/media/block_device.h"

#include <cstdio>

namespace tovrin {
namespace {

// Reads the first line of a sysfs attribute, without its line end; false
// when there is no such attribute. C streams rather than C++ ones: the
// daemon then carries no stream library that it would set up at start.
bool ReadAttribute(const std::string& path, std::string& value) {
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (!file) return false;
  char line[64];
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  if (!read) return false;
  value = line;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return true;
}

}  // namespace

std::string BlockDeviceName(char16_t letter) {
  if (letter >= u'a' && letter <= u'z') return std::string("sd") + static_cast<char>(letter);
  if (letter >= u'A' && letter <= u'Z') return std::string("sd") + static_cast<char>(letter - u'A' + u'a');
  if (letter >= u'0' && letter <= u'9') return std::string("sr") + static_cast<char>(letter);
  return std::string();
}

DriveType BlockDeviceType(const std::string& sysfs_root, const std::string& name) {
  const std::string device = sysfs_root + "/block/" + name;
  std::string value;
  // Every block device that exists has its device number in `dev`.
  if (name.rfind("sr", 0) == 0) return ReadAttribute(device + "/dev", value) ? DriveType::kOptical : DriveType::kOther;
  if (name.rfind("sd", 0) == 0 && ReadAttribute(device + "/removable", value) && value == "1") {
    return DriveType::kRemovable;
  }
  return DriveType::kOther;
}

}  // namespace tovrin
