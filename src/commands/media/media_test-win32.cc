// The media commands for real on Windows (run under Wine): a fixed drive is
// refused; a drive typed as optical, which tests/e2e/media-win32.sh sets up
// in a Wine prefix of its own, is opened and refuses the tray requests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "commands/command_testing.h"
#include "commands/media/media.h"
#include "commands/media/media_commands.h"

namespace tovrin {
namespace {

TEST(Win32Media, AFixedDriveIsRefused) {
  InstallMediaDevices(nullptr);
  EXPECT_EQ(PlatformMediaDevices().DriveTypeOf(u'C'), DriveType::kOther);
  EXPECT_EQ(testing::RunHandler(EjectDeviceCommand, u'C'), 1u);
  EXPECT_EQ(testing::RunHandler(LoadDeviceCommand, u'c'), 1u);
}

// TOVRIN_WINE_CDROM names a letter that the prefix types as cdrom and maps
// to a folder, never to a device.
TEST(Win32Media, WineCdromRefusesTheTrayRequests) {
  const char* letter = std::getenv("TOVRIN_WINE_CDROM");
  if (!letter || !letter[0]) GTEST_SKIP() << "needs a prefix with a cdrom drive (tests/e2e/media-win32.sh)";
  InstallMediaDevices(nullptr);
  const char16_t upper = static_cast<char16_t>(letter[0] & ~0x20);
  const char16_t lower = static_cast<char16_t>(letter[0] | 0x20);
  MediaDevices& media = PlatformMediaDevices();
  for (const char16_t written : {upper, lower}) {
    SCOPED_TRACE(static_cast<char>(written));
    EXPECT_EQ(media.DriveTypeOf(written), DriveType::kOptical);
    VolumeHandle volume = 0;
    ASSERT_TRUE(media.OpenVolume(written, VolumeAccess::kRead, volume));
    EXPECT_FALSE(media.Request(volume, MediaRequest::kEject));
    media.CloseVolume(volume);
    EXPECT_EQ(testing::RunHandler(EjectDeviceCommand, written), 1u);
    EXPECT_EQ(testing::RunHandler(LoadDeviceCommand, written), 1u);
  }
}

}  // namespace
}  // namespace tovrin
