/*
 * Converts each `argv` entry from UTF-8 to a UTF-16 text, in order.
 */
#include "front/command_line.h"

namespace tovrin {

std::vector<Text> CommandLineArguments(int argc, char** argv) {
  std::vector<Text> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8ToUtf16(argv[i]));
  return arguments;
}

}  // namespace tovrin
