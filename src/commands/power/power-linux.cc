#include <cstdint>

#include "commands/power/power.h"
#include "commands/power/sd_bus_library.h"

namespace tovrin {
namespace {

// logind's flag that makes even a privileged caller respect the inhibitors
// that running programs hold (not in libsystemd's public headers).
constexpr uint64_t kRootCheckInhibitors = uint64_t{1} << 0;

// Calls one method of logind's manager on a bus connection of its own (so
// that no connection is shared between worker threads or outlives the
// call). `flags` is passed when `with_flags`. True on a method return.
bool CallLogind(const char* method, bool with_flags, uint64_t flags) {
  const SdBusLibrary* sd = LoadSdBus();
  if (!sd) return false;
  sd_bus* bus = nullptr;
  if (sd->open_system(&bus) < 0) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int called = with_flags ? sd->call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                                  "org.freedesktop.login1.Manager", method, &error, nullptr,
                                                  "t", flags)
                                : sd->call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                                  "org.freedesktop.login1.Manager", method, &error, nullptr,
                                                  nullptr);
  sd->error_free(&error);
  sd->flush_close_unref(bus);
  return called >= 0;
}

// Where the caller "forces" (the flag set), inhibitors are not consulted for
// a privileged caller; otherwise they are, for root as well.
uint64_t InhibitorFlags(bool force) { return force ? 0 : kRootCheckInhibitors; }

// Power and lock through logind. Whether the caller may act is logind's
// (and its policy's) decision, made for each call; there is no token or
// privilege of the process to enable here.
class LogindPower : public PowerControl {
 public:
  bool OpenToken(PowerToken& token) override {
    token = 0;
    return true;
  }
  bool LookupShutdownPrivilege(PowerPrivilege& privilege) override {
    privilege = 0;
    return true;
  }
  bool AdjustShutdownPrivilege(PowerToken, PowerPrivilege, bool) override { return true; }
  void CloseToken(PowerToken) override {}

  bool ShutDown(bool force_apps_closed, bool reboot_after_shutdown) override {
    return CallLogind(reboot_after_shutdown ? "RebootWithFlags" : "PowerOffWithFlags", true,
                      InhibitorFlags(force_apps_closed));
  }
  bool SetPowerState(bool suspend, bool force) override {
    return CallLogind(suspend ? "SuspendWithFlags" : "HibernateWithFlags", true, InhibitorFlags(force));
  }
  bool Lock() override { return CallLogind("LockSessions", false, 0); }
};

}  // namespace

PowerControl& PlatformPowerControl() {
  static LogindPower power;
  return power;
}

}  // namespace tovrin
