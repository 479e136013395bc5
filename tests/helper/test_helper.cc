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
//   out TEXT     write TEXT and a line end to standard output
//   err TEXT     write TEXT and a line end to standard error
//   flood BYTES  write BYTES bytes to standard output as fast as it can:
//                numbered lines of 64 bytes, then "end of flood" and a line
//                end (a line of its own when BYTES - 13 is a multiple of
//                64); with `written PATH` before it, write "ok" to PATH when
//                every write succeeded, else "failed"
//   told FOLDER  write what the service told it of its run, the HALVO_
//                variables that are set, one "NAME=value" a line, to a new
//                file in FOLDER
//   exit N       the exit code once all pairs are done (default 0)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "test_helper.h"

namespace {

void Write(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Lines of 64 bytes, numbered, written in large pieces; the last line ends
// the count exactly.
bool Flood(long long bytes) {
  tovrin::helper::BinaryOutput();
  const std::string last = "end of flood\n";
  std::string piece;
  long long line = 0;
  bool ok = true;
  long long left = bytes - static_cast<long long>(last.size());
  while (left > 0) {
    piece.clear();
    while (piece.size() < 65536 && left > 0) {
      char text[80];
      std::snprintf(text, sizeof text, "%-63lld\n", line++);
      const size_t take = left < 64 ? static_cast<size_t>(left) : 64;
      piece.append(text, take);
      left -= static_cast<long long>(take);
    }
    ok = std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size() && ok;
  }
  ok = std::fwrite(last.data(), 1, last.size(), stdout) == last.size() && ok;
  return std::fflush(stdout) == 0 && ok;
}

// A file of its own for each call: failure tasks may run at once.
void WriteTold(const std::string& folder) {
  static const char* const kNames[] = {"HALVO_JOB", "HALVO_TASK",   "HALVO_OUTCOME", "HALVO_EXIT",
                                       "HALVO_DUE", "HALVO_END",    "HALVO_OUTPUT",  "HALVO_HISTORY"};
  std::string text;
  for (const char* name : kNames) {
    if (const char* value = std::getenv(name)) text += std::string(name) + "=" + value + "\n";
  }
  std::random_device random;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string path = folder + "/told-" + std::to_string(now) + "-" + std::to_string(random()) + ".txt";
  Write(path.c_str(), text);
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  int code = 0;
  const char* written = nullptr;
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
    } else if (verb == "out" || verb == "err") {
      std::FILE* stream = verb == "out" ? stdout : stderr;
      std::fputs(value, stream);
      std::fputc('\n', stream);
      std::fflush(stream);
    } else if (verb == "written") {
      written = value;
    } else if (verb == "flood") {
      const bool ok = Flood(std::atoll(value));
      if (written != nullptr) Write(written, ok ? "ok" : "failed");
    } else if (verb == "told") {
      WriteTold(value);
    } else if (verb == "exit") {
      code = std::atoi(value);
    }
  }
  return code;
}
