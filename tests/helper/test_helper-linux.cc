#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "test_helper.h"

namespace tovrin::helper {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Identity() {
  std::string text = "uid=" + std::to_string(getuid()) + "\ngid=" + std::to_string(getgid()) + "\ngroups=";
  gid_t groups[256];
  const int count = getgroups(256, groups);
  for (int i = 0; i < count; ++i) text += (i > 0 ? "," : "") + std::to_string(groups[i]);
  text += "\n";
  for (const char* name : {"HOME", "USER", "LOGNAME", "SHELL"}) {
    const char* value = getenv(name);
    text += std::string(name) + "=" + (value != nullptr ? value : "") + "\n";
  }
  return text;
}

void RaiseSignal(int number) {
  raise(number);
  // A blocked signal stays pending and the program would go on: say so.
  _exit(200);
}

}  // namespace tovrin::helper
