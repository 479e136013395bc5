/*
 * Turns each call on the fake into a line of text and then answers from the public fields that the
 * test has set. Recording comes before the answer is worked out, so refused opens and requests
 * appear in the list as well. The mutex guards only that list, not the fields.
 */
#include "commands/media/media_testing.h"

#include <utility>

#include "base/text.h"

namespace tovrin::testing {
namespace {

std::string Letter(char16_t letter) { return Utf16ToUtf8(Text(1, letter)); }

const char* RequestName(MediaRequest request) {
  switch (request) {
    case MediaRequest::kLockVolume:
      return "LockVolume";
    case MediaRequest::kDismountVolume:
      return "DismountVolume";
    case MediaRequest::kAllowRemoval:
      return "AllowRemoval";
    case MediaRequest::kEject:
      return "Eject";
    case MediaRequest::kLoad:
      return "Load";
  }
  return "?";
}

}  // namespace

// Swaps in an empty list under the lock, so a line is returned by one call of this method and no
// other.
std::vector<std::string> RecordingMedia::TakeCalls() {
  std::lock_guard<std::mutex> hold(mutex_);
  return std::exchange(calls_, {});
}

void RecordingMedia::Record(std::string line) {
  std::lock_guard<std::mutex> hold(mutex_);
  calls_.push_back(std::move(line));
}

DriveType RecordingMedia::DriveTypeOf(char16_t letter) {
  Record("DriveTypeOf " + Letter(letter));
  const auto found = types.find(letter);
  return found == types.end() ? DriveType::kOther : found->second;
}

bool RecordingMedia::OpenVolume(char16_t letter, VolumeAccess access, VolumeHandle& volume) {
  Record("OpenVolume " + Letter(letter) + (access == VolumeAccess::kRead ? " read" : " read-write"));
  // On a refused open the caller's handle is left untouched.
  if (open) volume = kVolume;
  return open;
}

bool RecordingMedia::Request(VolumeHandle volume, MediaRequest request) {
  Record("Request " + std::to_string(volume) + " " + RequestName(request));
  return refused.count(request) == 0;
}

void RecordingMedia::CloseVolume(VolumeHandle volume) { Record("CloseVolume " + std::to_string(volume)); }

}  // namespace tovrin::testing
