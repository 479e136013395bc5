// Runs a program for a test and keeps what it wrote on standard output.
#pragma once

#include <string>
#include <vector>

#include "base/text.h"

namespace tovrin::testing {

struct ProgramRun {
  int exit_code = -1;  // -1 when the program could not be started
  std::string output;  // its standard output, byte for byte
};

/// Runs `program` with `arguments` (each passed as one argument), waits
/// for it and returns its exit code and standard output.
ProgramRun RunProgram(const Text& program, const std::vector<Text>& arguments);

/// Returns the path of the halvo executable under test (HALVO_EXE), as the
/// running test sees it.
Text HalvoExecutable();

/// Returns a path of the source tree as the running test sees it.
Text SourcePath(const std::string& relative);

}  // namespace tovrin::testing
