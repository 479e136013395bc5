// The media commands through a recording capability: the drive types
// accepted, the access each is opened with, the requests in order, and the
// device closed on every path that opened it. No drive is touched.
#include "commands/media/media_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "commands/command_testing.h"
#include "commands/media/media_testing.h"

namespace tovrin {
namespace {

using testing::RecordingMedia;
using Calls = std::vector<std::string>;

// Each case runs MediaControl once on a fake of its own and compares both the return value and the
// whole call list, so an extra, missing or reordered call fails the case as surely as a wrong
// result.
TEST(MediaCommands, RequestsInOrderAndTheDeviceClosedOnEveryPath) {
  // Shared by three cases: a refused lock, dismount, removal or eject changes neither which calls
  // are made nor their order. Only the refused eject turns the result to false.
  const Calls kEjectOptical = {"DriveTypeOf E",          "OpenVolume E read",     "Request 3 LockVolume",
                               "Request 3 DismountVolume", "Request 3 AllowRemoval", "Request 3 Eject",
                               "CloseVolume 3"};
  struct Case {
    const char* name;
    // Zero stands for a command without a letter. That case expects an empty list, so MediaControl
    // must give up before it even asks for the drive type.
    char16_t letter;
    DriveType type;
    bool open;
    std::set<MediaRequest> refused;
    MediaOperation operation;
    Calls calls;
    bool done;
  } cases[] = {
      {"eject optical", u'E', DriveType::kOptical, true, {}, MediaOperation::kEject, kEjectOptical, true},
      {"eject removable: read and write, letter as written", u'a', DriveType::kRemovable, true, {},
       MediaOperation::kEject,
       {"DriveTypeOf a", "OpenVolume a read-write", "Request 3 LockVolume", "Request 3 DismountVolume",
        "Request 3 AllowRemoval", "Request 3 Eject", "CloseVolume 3"},
       true},
      {"volume in use: the eject is tried and decides", u'E', DriveType::kOptical, true,
       {MediaRequest::kLockVolume, MediaRequest::kDismountVolume, MediaRequest::kAllowRemoval},
       MediaOperation::kEject, kEjectOptical, true},
      {"eject refused", u'E', DriveType::kOptical, true, {MediaRequest::kEject}, MediaOperation::kEject,
       kEjectOptical, false},
      {"load sends the load request only", u'e', DriveType::kOptical, true, {}, MediaOperation::kLoad,
       {"DriveTypeOf e", "OpenVolume e read", "Request 3 Load", "CloseVolume 3"}, true},
      {"load refused", u'E', DriveType::kOptical, true, {MediaRequest::kLoad}, MediaOperation::kLoad,
       {"DriveTypeOf E", "OpenVolume E read", "Request 3 Load", "CloseVolume 3"}, false},
      {"fixed disk: never opened", u'C', DriveType::kOther, true, {}, MediaOperation::kEject, {"DriveTypeOf C"},
       false},
      {"device cannot be opened", u'E', DriveType::kOptical, false, {}, MediaOperation::kEject,
       {"DriveTypeOf E", "OpenVolume E read"}, false},
      {"no letter", 0, DriveType::kOptical, true, {}, MediaOperation::kLoad, {}, false},
  };
  // The fake is made inside the loop: its destructor uninstalls it before the next case installs
  // another, so no calls or refusals carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingMedia media;
    media.types[c.letter] = c.type;
    media.open = c.open;
    media.refused = c.refused;
    EXPECT_EQ(MediaControl(c.letter, c.operation), c.done);
    EXPECT_EQ(media.TakeCalls(), c.calls);
  }
}

TEST(MediaCommands, HandlersSetErrorlevelFromTheRequestAndLogNothing) {
  RecordingMedia media;
  // The fake looks letters up exactly as written, so E and e each need an entry. C has none and is
  // answered as kOther.
  media.types[u'E'] = DriveType::kOptical;
  media.types[u'e'] = DriveType::kOptical;
  EXPECT_EQ(testing::RunFirstTask(u"task t {\nejectdevice E\nloaddevice e\nejectdevice C\n}\n"),
            std::vector<Text>{u"task 't' started."});
  // Ejecting E makes 7 calls (type, open, four requests, close), loading e makes 4 (type, open,
  // load, close), and C stops after the type query.
  EXPECT_EQ(media.TakeCalls().size(), 7u + 4u + 1u) << "E ejected, e loaded, C refused";

  for (const bool accepted : {true, false}) {
    // Only the eject is refused here, because a refusal of the requests before it would not change
    // the result.
    media.refused = accepted ? std::set<MediaRequest>{} : std::set<MediaRequest>{MediaRequest::kEject};
    EXPECT_EQ(testing::RunHandler(EjectDeviceCommand, u'E'), accepted ? 0u : 1u);
  }
}

}  // namespace
}  // namespace tovrin
