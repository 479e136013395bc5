/*
 * Splits the wide command line of the process; a failed split gives an empty list.
 */
#include <windows.h>
#include <shellapi.h>

#include "front/command_line.h"

namespace tovrin {

std::vector<Text> CommandLineArguments(int, char**) {
  std::vector<Text> arguments;
  int count = 0;
  wchar_t** vector = CommandLineToArgvW(GetCommandLineW(), &count);
  if (vector == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(vector[i]));
  // The array is one block, freed after its texts are taken.
  LocalFree(vector);
  return arguments;
}

}  // namespace tovrin
