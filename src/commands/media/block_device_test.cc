// The Linux names and types of the media commands' drives, read from a
// sysfs tree of the test's own.
#include "commands/media/block_device.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/testing.h"

namespace tovrin {
namespace {

TEST(BlockDevice, LettersNameDisksAndDigitsNameOpticalDrives) {
  const struct {
    char16_t letter;
    const char* name;
  } cases[] = {
      {u'a', "sda"}, {u'z', "sdz"}, {u'A', "sda"}, {u'Z', "sdz"}, {u'0', "sr0"}, {u'9', "sr9"},
      {u'@', ""},    {u'[', ""},    {u'`', ""},    {u'{', ""},    {u'/', ""},    {u':', ""},
      {0, ""},       {u'\u00e9', ""}, {u'\uff41', ""},  // no folding beyond ASCII
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.letter));
    EXPECT_EQ(BlockDeviceName(c.letter), c.name);
  }
}

TEST(BlockDevice, TypesComeFromSysfs) {
  testing::TempDir sysfs;
  const std::filesystem::path block = sysfs.path() / "block";
  for (const char* name : {"sr0", "sda", "sdb", "sdc", "loop0"}) std::filesystem::create_directories(block / name);
  testing::WriteBytes(block / "sr0" / "dev", "11:0\n");
  testing::WriteBytes(block / "sda" / "removable", "0\n");
  testing::WriteBytes(block / "sdb" / "removable", "1\n");
  testing::WriteBytes(block / "loop0" / "removable", "1\n");
  const struct {
    const char* name;
    DriveType type;
  } cases[] = {
      {"sr0", DriveType::kOptical},   {"sr1", DriveType::kOther},      // an optical drive that is not there
      {"sda", DriveType::kOther},     {"sdb", DriveType::kRemovable},  // fixed, removable
      {"sdc", DriveType::kOther},     {"sdd", DriveType::kOther},      // no attribute, no device
      {"loop0", DriveType::kOther},                                    // not a drive letters can name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BlockDeviceType(sysfs.path().string(), c.name), c.type);
  }
}

}  // namespace
}  // namespace tovrin
