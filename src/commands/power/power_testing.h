// A power capability that acts on nothing: it records every call, in order,
// and answers as the test sets it. Installed for as long as it lives.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "commands/power/power.h"

namespace tovrin::testing {

class RecordingPower : public PowerControl {
 public:
  // The token and privilege it hands out, so that a test sees them passed on.
  static constexpr PowerToken kToken = 7;
  static constexpr PowerPrivilege kPrivilege = 19;

  RecordingPower() { InstallPowerControl(this); }
  ~RecordingPower() override { InstallPowerControl(nullptr); }
  RecordingPower(const RecordingPower&) = delete;
  RecordingPower& operator=(const RecordingPower&) = delete;

  // What each operation answers; all succeed unless a test says otherwise.
  bool open_token = true;
  bool lookup = true;
  bool enable = true;
  bool call = true;
  bool lock = true;

  /// Returns the calls so far, one line each ("OpenToken",
  /// "AdjustShutdownPrivilege 7 19 enable", "ShutDown force=1
  /// reboot=0", ...), and forgets them.
  std::vector<std::string> TakeCalls();

  bool OpenToken(PowerToken& token) override;
  bool LookupShutdownPrivilege(PowerPrivilege& privilege) override;
  bool AdjustShutdownPrivilege(PowerToken token, PowerPrivilege privilege, bool enable) override;
  void CloseToken(PowerToken token) override;
  bool ShutDown(bool force_apps_closed, bool reboot_after_shutdown) override;
  bool SetPowerState(bool suspend, bool force) override;
  bool Lock() override;

 private:
  void Record(std::string line);
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace tovrin::testing
