/*
 * Checks how the history path follows the log path, through the global LogPath that each case sets
 * first.
 */
#include "front/runs_path.h"

#include <gtest/gtest.h>

#include "base/module_path.h"
#include "base/paths.h"

namespace tovrin {
namespace {

TEST(DefaultRunsPath, IsBesideTheLogWithTheLogsNameAndItsOwnExtension) {
  const struct {
    const char16_t* log;
    const char16_t* runs;
  } cases[] = {
      {u"C:\\tovrin\\halvo.log", u"C:\\tovrin\\halvo.runs.jsonl"},
      {u"D:\\my.logs\\sched", u"D:\\my.logs\\sched.runs.jsonl"},
      {u"D:\\my.logs\\sched.old.txt", u"D:\\my.logs\\sched.old.runs.jsonl"},
  };
  for (const auto& c : cases) {
    LogPath = Text(c.log);
    EXPECT_EQ(DefaultRunsPath(), Text(c.runs)) << Utf16ToUtf8(c.log);
  }
  // With LogPath unset, the executable's path with ".log" is the starting point, and only its
  // extension changes.
  LogPath.reset();
  EXPECT_EQ(DefaultRunsPath(), ModulePathWithExtension(u".runs.jsonl")) << "beside the default log";
}

}  // namespace
}  // namespace tovrin
