#include "commands/media/media.h"

#include <atomic>

namespace tovrin {
namespace {

// Atomic for the same reason as the power capability's: swapped only while
// no task runs, read by workers started later.
std::atomic<MediaDevices*> installed{nullptr};

}  // namespace

MediaDevices& TheMediaDevices() {
  MediaDevices* devices = installed.load(std::memory_order_acquire);
  return devices ? *devices : PlatformMediaDevices();
}

void InstallMediaDevices(MediaDevices* devices) { installed.store(devices, std::memory_order_release); }

}  // namespace tovrin
