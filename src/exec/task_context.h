// The state of one run of one task, handed to every command handler.
#pragma once

#include <cstdint>

namespace tovrin {

class CancelSource;
class RunOutput;
class RunVariables;

struct TaskContext {
  uint32_t errorlevel = 0;  // 0 when the last command succeeded, 1 when it failed
  uint32_t result = 0;      // exit code a program was waited for with, else 0
  // Borrowed from the steps that set them; the task owns the texts.
  const char16_t* appuser = nullptr;
  const char16_t* appdomain = nullptr;
  const char16_t* apppassword = nullptr;
  // The run's cancel source, which a handler's waits watch; null outside a run.
  CancelSource* cancel = nullptr;
  // Where the run's programs print to; null outside a run.
  RunOutput* output = nullptr;
  // What the run's programs are told of it; null outside a run.
  RunVariables* variables = nullptr;
  // Set by a handler whose wait the run's cut ended: the run ends after it.
  bool cut_short = false;
};

}  // namespace tovrin
