/*
 * Keeps one process-wide override pointer: while SetProcessLauncher has stored a non-null
 * launcher, TheProcessLauncher returns that one, otherwise it falls back to
 * PlatformProcessLauncher.
 */
#include "commands/programs/launcher.h"

#include <atomic>

namespace tovrin {
namespace {

std::atomic<ProcessLauncher*> installed{nullptr};

}  // namespace

ProcessLauncher& TheProcessLauncher() {
  ProcessLauncher* launcher = installed.load(std::memory_order_acquire);
  return launcher != nullptr ? *launcher : PlatformProcessLauncher();
}

void SetProcessLauncher(ProcessLauncher* launcher) { installed.store(launcher, std::memory_order_release); }

}  // namespace tovrin
