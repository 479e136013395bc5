#include "commands/log/log_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/paths.h"
#include "base/testing.h"
#include "commands/command_table.h"
#include "exec/exec_testing.h"
#include "exec/interpreter.h"
#include "log/log.h"
#include "log/log_testing.h"

namespace tovrin {
namespace {

using testing::TempDir;

uintptr_t TextArgument(const char16_t* text) { return reinterpret_cast<uintptr_t>(text); }

// The handlers with the real log file.
class LogCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { LogPath = dir_.File("halvo.log"); }
  void TearDown() override {
    CloseLog();
    LogPath.reset();
  }

  std::string Bytes() { return testing::ReadBytes(dir_.path() / "halvo.log"); }

  // The entries of the file without their timestamps, in order.
  std::vector<Text> Entries() {
    const std::string bytes = Bytes();
    const std::string header = testing::LogFileHeader();
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    const Text text = testing::LogFileText(bytes.substr(header.size()));
    std::vector<Text> entries;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find_first_of(u"\r\n", at);
      if (end == Text::npos) end = text.size();
      if (end > at) entries.push_back(text.substr(at + 22, end - at - 22));  // "DD-MM-YYYY HH:MM:SS - "
      at = end + 1;
    }
    return entries;
  }

  TempDir dir_;
};

TEST_F(LogCommandsTest, OpenWriteCloseAndOpenAgainAppendToTheSameFile) {
  const struct Step {
    CommandHandler handler;
    const char16_t* text;
    uint32_t errorlevel;  // afterwards, from 1 before
  } steps[] = {
      {OpenLogFileCommand, nullptr, 0},
      {OpenLogFileCommand, nullptr, 0},  // open already: succeeds, writes its entry again
      {WriteToLogCommand, u"one", 0},
      {CloseLogFileCommand, nullptr, 0},
      {CloseLogFileCommand, nullptr, 1},  // closing a closed log fails and writes nothing
      {WriteToLogCommand, u"dropped", 0},  // a text to write succeeds with the log closed
      {OpenLogFileCommand, nullptr, 0},
      {WriteToLogCommand, u"two", 0},
      {CloseLogFileCommand, nullptr, 0},
  };
  int index = 0;
  for (const Step& step : steps) {
    TaskContext context;
    context.errorlevel = 1;
    step.handler(context, TextArgument(step.text));
    EXPECT_EQ(context.errorlevel, step.errorlevel) << "step " << index++;
  }
  EXPECT_EQ(Entries(), (std::vector<Text>{u"Log file opened.", u"Log file opened.", u"one", u"Log file closed.",
                                          u"Log file opened.", u"two", u"Log file closed."}));
  const std::string header = testing::LogFileHeader();
  if (!header.empty()) {
    EXPECT_EQ(Bytes().find(header, header.size()), std::string::npos) << "one byte-order mark only";
  }
}

TEST_F(LogCommandsTest, OpenThatFailsWritesNothingAndFails) {
  LogPath = dir_.File("missing-folder/halvo.log");
  TaskContext context;
  context.errorlevel = 1;
  OpenLogFileCommand(context, 0);
  EXPECT_EQ(context.errorlevel, 1u);
  EXPECT_FALSE(IsLogOpen());
}

TEST_F(LogCommandsTest, WriteToLogShowsTheStatusBeforeItThenSucceeds) {
  OpenLog();
  TaskContext context;
  context.errorlevel = 1;
  context.result = 0xFFFFFFFD;
  WriteToLogCommand(context, TextArgument(u"run %e/%r, 100%% done"));
  EXPECT_EQ(context.errorlevel, 0u);
  EXPECT_EQ(context.result, 0u);
  WriteToLogCommand(context, TextArgument(u"then %e/%r"));
  context.result = 7;
  WriteToLogCommand(context, 0);  // an empty value: no text, nothing written
  EXPECT_EQ(context.errorlevel, 1u);
  EXPECT_EQ(context.result, 0u);
  CloseLog();
  EXPECT_EQ(Entries(), (std::vector<Text>{u"run 1/-3, 100% done", u"then 0/0"}));
}

// Tasks that close and open the log while others write: each command is one
// step, so "Log file closed." is the last entry before the close, nothing
// stands between it and the next "Log file opened.", and a command reports
// exactly what it did.
TEST_F(LogCommandsTest, OpenAndCloseAreEachOneStepAmongOtherTasks) {
  OpenLog();
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&] {
      while (!stop) LogWriter({u"x"});
    });
  }
  std::atomic<int> opened{0};
  std::atomic<int> closed{0};
  std::vector<std::thread> togglers;
  for (int t = 0; t < 2; ++t) {
    togglers.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        TaskContext context;
        context.errorlevel = 1;
        CloseLogFileCommand(context, 0);
        if (context.errorlevel == 0) ++closed;
        context.errorlevel = 1;
        OpenLogFileCommand(context, 0);
        if (context.errorlevel == 0) ++opened;
      }
    });
  }
  for (auto& t : togglers) t.join();
  stop = true;
  for (auto& t : writers) t.join();
  CloseLog();

  const std::vector<Text> entries = Entries();
  int opened_entries = 0;
  int closed_entries = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == u"Log file opened.") ++opened_entries;
    if (entries[i] != u"Log file closed.") continue;
    ++closed_entries;
    if (i + 1 < entries.size()) {
      ASSERT_EQ(entries[i + 1], u"Log file opened.") << "entry " << i + 1 << " came after the close";
    }
  }
  EXPECT_GT(closed, 0);
  EXPECT_EQ(closed_entries, closed.load()) << "each close that wrote its entry succeeded";
  EXPECT_EQ(opened_entries, opened.load());
}

// The command table binds the three handlers, and writetolog keeps the
// status that the step before left.
TEST_F(LogCommandsTest, TaskRunsTheBoundHandlers) {
  testing::PoolObjects pool({}, 0);
  SetCommandTable(CommandTable());
  testing::TestTask task(u"notes", {
                                       testing::Command(kKwOpenLogFile),
                                       testing::Command(kKwWriteToLog, 0),  // fails
                                       testing::Command(kKwWriteToLog, TextArgument(u"%e")),
                                       testing::Command(kKwWriteToLog, TextArgument(u"%e")),
                                       testing::Command(kKwCloseLogFile),
                                   },
                         0);
  EXPECT_FALSE(RunTask(task.task()));
  SetCommandTable(nullptr);
  EXPECT_EQ(Entries(), (std::vector<Text>{u"Log file opened.", u"1", u"0", u"Log file closed."}));
}

}  // namespace
}  // namespace tovrin
