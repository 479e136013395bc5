/*
 * Test helpers that drive commands either through a whole configuration and the interpreter, or by
 * calling one handler directly.
 */
#include "commands/command_testing.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "config/config_testing.h"
#include "config/configuration.h"
#include "exec/exec_testing.h"
#include "exec/interpreter.h"

namespace tovrin::testing {

std::vector<Text> RunFirstTask(TextView config) {
  EXPECT_EQ(ReadConfigurationText(config), std::vector<Text>{});
  std::vector<Text> entries;
  if (TheConfiguration.TaskCount > 0) {
    const Task task = TheConfiguration.TaskTable[0];
    CapturedLog log;
    PoolObjects pool({&task}, 0);  // the pool the run is live in
    SetCommandTable(CommandTable());
    EXPECT_FALSE(RunTask(task));
    // Takes the process-wide table back out, so that later tests don't inherit these handlers.
    SetCommandTable(nullptr);
    entries = log.Entries();
  } else {
    ADD_FAILURE() << "no task to run";
  }
  FreeConfiguration();
  return entries;
}

uint32_t RunHandler(CommandHandler handler, uintptr_t argument) {
  TaskContext context;
  // Starts as failed, so a handler that leaves errorlevel alone returns 1 here.
  context.errorlevel = 1;
  handler(context, argument);
  return context.errorlevel;
}

}  // namespace tovrin::testing
