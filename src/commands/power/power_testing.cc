/*
 * Records each power operation as a line of text and answers it with the flag the test has set.
 * Each method records before it answers, so a refused step still shows in the list. The mutex
 * guards only the list: the answer flags are read without it and should be set before the commands
 * run.
 */
#include "commands/power/power_testing.h"

#include <utility>

namespace tovrin::testing {

std::vector<std::string> RecordingPower::TakeCalls() {
  std::lock_guard<std::mutex> hold(mutex_);
  // Taking the lines and leaving an empty list happen under one lock, so a line recorded meanwhile
  // is neither lost nor returned twice.
  return std::exchange(calls_, {});
}

void RecordingPower::Record(std::string line) {
  std::lock_guard<std::mutex> hold(mutex_);
  calls_.push_back(std::move(line));
}

bool RecordingPower::OpenToken(PowerToken& token) {
  Record("OpenToken");
  if (open_token) token = kToken;
  return open_token;
}

bool RecordingPower::LookupShutdownPrivilege(PowerPrivilege& privilege) {
  Record("LookupShutdownPrivilege");
  if (lookup) privilege = kPrivilege;
  return lookup;
}

bool RecordingPower::AdjustShutdownPrivilege(PowerToken token, PowerPrivilege privilege, bool enable_it) {
  Record("AdjustShutdownPrivilege " + std::to_string(token) + " " + std::to_string(privilege) +
         (enable_it ? " enable" : " disable"));
  // Setting `enable` to false refuses only the enabling step; disabling is always accepted.
  return enable_it ? enable : true;
}

void RecordingPower::CloseToken(PowerToken token) { Record("CloseToken " + std::to_string(token)); }

bool RecordingPower::ShutDown(bool force_apps_closed, bool reboot_after_shutdown) {
  Record("ShutDown force=" + std::to_string(force_apps_closed) +
         " reboot=" + std::to_string(reboot_after_shutdown));
  return call;
}

bool RecordingPower::SetPowerState(bool suspend, bool force) {
  Record("SetPowerState suspend=" + std::to_string(suspend) + " force=" + std::to_string(force));
  return call;
}

bool RecordingPower::Lock() {
  Record("Lock");
  return lock;
}

}  // namespace tovrin::testing
