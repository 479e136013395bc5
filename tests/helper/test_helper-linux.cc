/*
 * Answers the helper's questions about its own process from system calls, the environment and
 * /proc, as text that main writes to a report file. Spawn and RaiseSignal act on processes
 * instead. No state is kept between calls, so a report shows the process as it is at that moment.
 */
#include <dirent.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "test_helper.h"

extern char** environ;

namespace tovrin::helper {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Identity() {
  std::string text = "uid=" + std::to_string(getuid()) + "\ngid=" + std::to_string(getgid()) + "\ngroups=";
  gid_t groups[256];
  // With more than 256 groups getgroups returns -1, the loop does not run and the list stays
  // empty.
  const int count = getgroups(256, groups);
  for (int i = 0; i < count; ++i) text += (i > 0 ? "," : "") + std::to_string(groups[i]);
  text += "\n";
  for (const char* name : {"HOME", "USER", "LOGNAME", "SHELL"}) {
    const char* value = getenv(name);
    text += std::string(name) + "=" + (value != nullptr ? value : "") + "\n";
  }
  return text;
}

std::string Input() {
  char target[4096];
  // readlink adds no ending zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/fd/0", target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : "none";
}

std::string Process() {
  std::string text = "descriptors=";
  // Read before the report file is opened, which would be one more.
  DIR* folder = opendir("/proc/self/fd");
  if (folder != nullptr) {
    while (dirent* entry = readdir(folder)) {
      const int fd = atoi(entry->d_name);
      // The descriptor opendir itself uses exists only for this listing, so it is left out.
      if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(folder)) text += std::to_string(fd) + " ";
    }
    closedir(folder);
  }
  text += "\nsession=" + std::string(getsid(0) == getpid() ? "own" : "shared");
  text += "\ngroup=" + std::string(getpgrp() == getpid() ? "own" : "shared");
  text += "\nNOTIFY_SOCKET=" + std::string(getenv("NOTIFY_SOCKET") != nullptr ? "set" : "unset") + "\n";
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0) text += line + "\n";
  }
  return text;
}

void Spawn(const std::string& arguments) {
  std::vector<std::string> words{"/proc/self/exe"};
  std::istringstream in(arguments);
  for (std::string word; std::getline(in, word, ' ');) words.push_back(word);
  std::vector<char*> argv;
  // The pointers are taken once words is complete, since a growing vector moves its strings.
  // "sleep 50" becomes /proc/self/exe, sleep, 50 and the ending null.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid;
  posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
}

void RaiseSignal(int number) {
  raise(number);
  // A blocked signal stays pending and the program would go on: say so.
  _exit(200);
}

void BinaryOutput() {}

}  // namespace tovrin::helper
