// A media capability that touches no drive: it records every call, in
// order, and answers as the test sets it. Installed for as long as it lives.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "commands/media/media.h"

namespace tovrin::testing {

class RecordingMedia : public MediaDevices {
 public:
  // The handle it hands out, so that a test sees it passed on.
  static constexpr VolumeHandle kVolume = 3;

  RecordingMedia() { InstallMediaDevices(this); }
  ~RecordingMedia() override { InstallMediaDevices(nullptr); }
  RecordingMedia(const RecordingMedia&) = delete;
  RecordingMedia& operator=(const RecordingMedia&) = delete;

  // The type of each drive letter, exactly as written; others are kOther.
  std::map<char16_t, DriveType> types;
  bool open = true;
  // The requests that fail; all others succeed.
  std::set<MediaRequest> refused;

  /// Returns the calls so far, one line each ("DriveTypeOf E", "OpenVolume
  /// E read", "Request 3 Eject", "CloseVolume 3", ...), and forgets them.
  std::vector<std::string> TakeCalls();

  DriveType DriveTypeOf(char16_t letter) override;
  bool OpenVolume(char16_t letter, VolumeAccess access, VolumeHandle& volume) override;
  bool Request(VolumeHandle volume, MediaRequest request) override;
  void CloseVolume(VolumeHandle volume) override;

 private:
  void Record(std::string line);
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace tovrin::testing
