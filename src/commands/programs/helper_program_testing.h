// The fixture of the tests that start the helper program for real through
// RunProgram: a scratch folder for its marker files and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/testing.h"
#include "commands/programs/launcher_testing.h"
#include "commands/programs/run_program.h"
#include "exec/exec_testing.h"

namespace tovrin::testing {

class HelperProgramTest : public ::testing::Test {
 protected:
  /// Runs the helper (the windowed one when `windowed`, Windows only) with
  /// `arguments` through RunProgram, as `user` with `password` when given;
  /// returns the context the command left.
  TaskContext Run(const Text& arguments, WaitMode mode, bool windowed = false,
                  const char16_t* user = nullptr, const char16_t* password = nullptr) {
    TaskContext context;
    context.errorlevel = 1;
    context.appuser = user;
    context.apppassword = password;
    context.cancel = &cancel_;
    line_ = Quoted(HelperPath(windowed)) + u" " + arguments;
    RunProgram(context, line_.c_str(), mode);
    return context;
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_.path() / name); }
  Text Path(const std::string& name) { return dir_.File(name); }

  TempDir dir_;
  CapturedLog log_;
  Text line_;  // the last command line, as the log names it
  CancelSource cancel_;  // the run's, for every call
};

}  // namespace tovrin::testing
