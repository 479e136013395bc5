// The Linux media capability for real, on a sysfs tree and a device folder
// of the test's own: nothing under the machine's /sys or /dev is opened.
// The devices are plain files (or, when this machine allows it, a loop
// device that the test makes), so every tray request fails as on a device
// without a tray.
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/testing.h"
#include "commands/command_testing.h"
#include "commands/media/block_device.h"
#include "commands/media/media.h"
#include "commands/media/media_commands.h"

namespace tovrin {
namespace {

class BlockDeviceMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_.path() / "sys" / "block");
    std::filesystem::create_directories(root_.path() / "dev");
    AddDisk("sda", "0");  // fixed
    AddDisk("sdb", "1");  // removable
    std::filesystem::create_directories(root_.path() / "sys" / "block" / "sr0");
    testing::WriteBytes(root_.path() / "sys" / "block" / "sr0" / "dev", "11:0\n");
    for (const char* name : {"sda", "sdb", "sr0"}) testing::WriteBytes(root_.path() / "dev" / name, "");
    media_ = MakeBlockDeviceMedia({(root_.path() / "sys").string(), (root_.path() / "dev").string()});
    InstallMediaDevices(media_.get());
  }
  void TearDown() override { InstallMediaDevices(nullptr); }

  void AddDisk(const char* name, const char* removable) {
    std::filesystem::create_directories(root_.path() / "sys" / "block" / name);
    testing::WriteBytes(root_.path() / "sys" / "block" / name / "removable", std::string(removable) + "\n");
  }

  testing::TempDir root_;
  std::unique_ptr<MediaDevices> media_;
};

// Counts the opens and closes of one file while it lives.
class OpenWatch {
 public:
  explicit OpenWatch(const std::filesystem::path& file) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~OpenWatch() { close(fd_); }
  // Returns "open" / "close" for each event since the last call.
  std::string Events() {
    std::string events;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->mask & IN_OPEN) events += "open ";
        if (event->mask & IN_CLOSE) events += "close ";
        at += sizeof(inotify_event) + event->len;
      }
    }
    return events;
  }

 private:
  int fd_;
};

TEST_F(BlockDeviceMediaTest, LettersInEitherCaseReachTheirDevice) {
  EXPECT_EQ(media_->DriveTypeOf(u'b'), DriveType::kRemovable);
  EXPECT_EQ(media_->DriveTypeOf(u'B'), DriveType::kRemovable);
  EXPECT_EQ(media_->DriveTypeOf(u'a'), DriveType::kOther);
  EXPECT_EQ(media_->DriveTypeOf(u'0'), DriveType::kOptical);
  EXPECT_EQ(media_->DriveTypeOf(u'1'), DriveType::kOther);
  EXPECT_EQ(media_->DriveTypeOf(u'#'), DriveType::kOther);
}

TEST_F(BlockDeviceMediaTest, AFixedDiskIsRefusedBeforeItsDeviceIsOpened) {
  OpenWatch watch(root_.path() / "dev" / "sda");
  EXPECT_EQ(testing::RunHandler(EjectDeviceCommand, u'A'), 1u);
  EXPECT_EQ(testing::RunHandler(LoadDeviceCommand, u'a'), 1u);
  EXPECT_EQ(watch.Events(), "");
}

TEST_F(BlockDeviceMediaTest, ARequestThatTheDeviceRefusesFailsAndTheDeviceIsClosed) {
  for (const char16_t letter : {u'b', u'B', u'0'}) {
    const std::string name = letter == u'0' ? "sr0" : "sdb";
    SCOPED_TRACE(name);
    OpenWatch watch(root_.path() / "dev" / name);
    EXPECT_EQ(testing::RunHandler(EjectDeviceCommand, letter), 1u);
    EXPECT_EQ(watch.Events(), "open close ");
    EXPECT_EQ(testing::RunHandler(LoadDeviceCommand, letter), 1u);
    EXPECT_EQ(watch.Events(), "open close ");
  }
}

TEST_F(BlockDeviceMediaTest, ADeviceThatIsNotThereFails) {
  std::filesystem::remove(root_.path() / "dev" / "sr0");
  EXPECT_EQ(testing::RunHandler(EjectDeviceCommand, u'0'), 1u);
}

// A real block device without a tray: a loop device of the test's own,
// named sdb through the test's device folder.
TEST_F(BlockDeviceMediaTest, ALoopDeviceRefusesTheTrayRequests) {
  testing::WriteBytes(root_.path() / "backing", std::string(1 << 20, '\0'));
  const std::string command = "losetup --find --show '" + (root_.path() / "backing").string() + "' 2>/dev/null";
  std::string loop;
  if (FILE* out = popen(command.c_str(), "r")) {
    char line[256];
    if (fgets(line, sizeof line, out)) loop = line;
    pclose(out);
  }
  while (!loop.empty() && loop.back() == '\n') loop.pop_back();
  if (loop.rfind("/dev/loop", 0) != 0) GTEST_SKIP() << "no loop device can be made here";
  std::filesystem::remove(root_.path() / "dev" / "sdb");
  std::filesystem::create_symlink(loop, root_.path() / "dev" / "sdb");
  EXPECT_EQ(testing::RunHandler(EjectDeviceCommand, u'b'), 1u);
  EXPECT_EQ(testing::RunHandler(LoadDeviceCommand, u'b'), 1u);
  EXPECT_EQ(std::system(("losetup -d '" + loop + "'").c_str()), 0);
}

}  // namespace
}  // namespace tovrin
