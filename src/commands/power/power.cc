#include "commands/power/power.h"

#include <atomic>

namespace tovrin {
namespace {

// Atomic although it is only swapped while no task runs: the workers that
// read it are started after the swap, but nothing else orders the two.
std::atomic<PowerControl*> installed{nullptr};

}  // namespace

PowerControl& ThePowerControl() {
  PowerControl* control = installed.load(std::memory_order_acquire);
  return control ? *control : PlatformPowerControl();
}

void InstallPowerControl(PowerControl* control) { installed.store(control, std::memory_order_release); }

}  // namespace tovrin
