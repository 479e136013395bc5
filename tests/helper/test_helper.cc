// A stand-in program for the launching tests and benchmark. Its arguments
// are read in pairs, in order:
//   stamp PATH   write the steady clock (ns) read at the start of main
//   marker PATH  write "done"
//   args PATH    write the arguments it was given, one a line
//   identity PATH  write the account it runs under
//   process PATH   write what it got of its parent's process
//   input PATH     write what its standard input is
//   sleep MS     wait (the windowed variant runs its message loop meanwhile)
//   signal N     end by signal N
//   spawn ARGS   start another helper with the blank-separated ARGS, not
//                waited for (the programs a program leaves behind)
//   exit N       the exit code once all pairs are done (default 0)
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "test_helper.h"

namespace {

void Write(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  int code = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string verb = argv[i];
    const char* value = argv[i + 1];
    if (verb == "stamp") {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
      Write(value, std::to_string(ns));
    } else if (verb == "marker") {
      Write(value, "done");
    } else if (verb == "args") {
      std::string text;
      for (int j = 1; j < argc; ++j) text += std::string(argv[j]) + "\n";
      Write(value, text);
    } else if (verb == "identity") {
      Write(value, tovrin::helper::Identity());
    } else if (verb == "process") {
      Write(value, tovrin::helper::Process());
    } else if (verb == "input") {
      Write(value, tovrin::helper::Input());
    } else if (verb == "sleep") {
      tovrin::helper::Pause(std::atoi(value));
    } else if (verb == "spawn") {
      tovrin::helper::Spawn(value);
    } else if (verb == "signal") {
      tovrin::helper::RaiseSignal(std::atoi(value));
    } else if (verb == "exit") {
      code = std::atoi(value);
    }
  }
  return code;
}
