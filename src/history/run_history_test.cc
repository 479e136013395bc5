#include "history/run_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "base/testing.h"
#include "log/event_sink_testing.h"
#include "log/log.h"
#include "history/history_testing.h"
#include "history/run_history_reader.h"

namespace tovrin {
namespace {

using testing::TempDir;
using testing::TestRecord;

std::string Name(const Text& path) { return Utf16ToUtf8(path); }

TEST(RunHistoryTest, RecordsFromManyThreadsEachLandWholeOnALine) {
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  OpenRunHistory(path);
  constexpr int kThreads = 8, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) AppendRunRecord(TestRecord(1, "task" + std::to_string(t)));
    });
  }
  for (std::thread& thread : threads) thread.join();
  CloseRunHistory();
  AppendRunRecord(TestRecord(1, "after"));  // no history kept any more: nothing

  const RunHistoryContents contents = ReadRunHistory(path);
  EXPECT_TRUE(contents.found);
  EXPECT_EQ(contents.skipped, 0u);
  ASSERT_EQ(contents.records.size(), size_t{kThreads * kEach});
  std::map<std::string, int> per_task;
  for (const RunRecord& r : contents.records) ++per_task[r.task];
  EXPECT_EQ(per_task.size(), size_t{kThreads});
  for (const auto& [task, count] : per_task) EXPECT_EQ(count, kEach) << task;
}

TEST(RunHistoryTest, PastItsLimitTheFileIsRotatedOnceAndTheOldestRecordsGo) {
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  // An older rotated file goes when the next rotation comes.
  testing::WriteBytes(Name(RotatedHistoryPath(path)), "old\n");
  OpenRunHistory(path);
  const std::string long_name(2000, 'x');
  const size_t line = EncodeRunRecord(TestRecord(0, long_name)).size();
  const size_t per_file = kRunHistoryLimit / line;
  const size_t total = per_file * 2 + 10;  // two rotations
  for (size_t i = 0; i < total; ++i) AppendRunRecord(TestRecord(0, long_name));
  CloseRunHistory();

  const std::string current = testing::ReadBytes(Name(path));
  const std::string rotated = testing::ReadBytes(Name(RotatedHistoryPath(path)));
  EXPECT_LE(current.size(), kRunHistoryLimit);
  EXPECT_LE(rotated.size(), kRunHistoryLimit);
  EXPECT_EQ(rotated.size(), per_file * line);
  EXPECT_EQ(current.size(), 10 * line);
  const RunHistoryContents contents = ReadRunHistory(path);
  EXPECT_EQ(contents.skipped, 0u);  // "old" went with the first rotation
  EXPECT_EQ(contents.records.size(), per_file + 10);
}

// The log's entries, whole, as they would reach the file.
class EntryList : public LogSink {
 public:
  void Write(const char16_t* units, size_t count) override { current_.append(units, count); }
  void EndEntry() override { entries.push_back(std::move(current_)); current_.clear(); }
  std::vector<Text> entries;

 private:
  Text current_;
};

TEST(RunHistoryTest, AHistoryThatCannotBeWrittenIsLoggedOnceAndRecordsAreDropped) {
  EntryList log;
  OpenLogToSink(&log);
  testing::RecordingEventSink events;
  TempDir dir;
  // A folder where the file should be: no open can succeed.
  std::filesystem::create_directories(dir.path() / "runs.jsonl");
  const Text path = dir.File("runs.jsonl");
  OpenRunHistory(path);
  for (int i = 0; i < 3; ++i) AppendRunRecord(TestRecord(0, "t"));
  CloseRunHistory();
  OpenLogToSink(nullptr);
  ASSERT_EQ(log.entries.size(), 1u);
  const Text expected = u"run history '" + path + u"' could not be written";
  EXPECT_EQ(log.entries[0].substr(log.entries[0].size() - expected.size()), expected);
  EXPECT_EQ(events.lines(), std::vector<Text>{expected}) << "and once where a log may be missing";
}

// A crash cut the last record short: the next record starts a line of its
// own instead of being glued onto the cut one and lost with it.
TEST(RunHistoryTest, ARecordAfterALineCutShortStartsALineOfItsOwn) {
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  const std::string whole = EncodeRunRecord(TestRecord(1, "whole"));
  testing::WriteBytes(Name(path), whole + whole.substr(0, 30));
  OpenRunHistory(path);
  AppendRunRecord(TestRecord(1, "next"));
  CloseRunHistory();
  const RunHistoryContents contents = ReadRunHistory(path);
  ASSERT_EQ(contents.records.size(), 2u);
  EXPECT_EQ(contents.records[1].task, "next");
  EXPECT_EQ(contents.skipped, 1u);  // the cut line
}

// NAME.1 cannot be replaced (a folder stands there): the log says so once,
// the records go on into NAME, and the file is not closed and opened again
// for every record.
TEST(RunHistoryTest, ARotationThatFailsIsLoggedOnceAndTheRecordsGoOn) {
  EntryList log;
  OpenLogToSink(&log);
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  std::filesystem::create_directories(dir.path() / "runs.jsonl.1" / "full");
  OpenRunHistory(path);
  const std::string long_name(2000, 'x');
  const size_t line = EncodeRunRecord(TestRecord(0, long_name)).size();
  const size_t total = kRunHistoryLimit / line + 100;
  for (size_t i = 0; i < total; ++i) AppendRunRecord(TestRecord(0, long_name));
  CloseRunHistory();
  OpenLogToSink(nullptr);
  ASSERT_EQ(log.entries.size(), 1u);
  const Text expected = u"run history '" + path + u"' could not be rotated: ";
  EXPECT_NE(log.entries[0].find(expected), Text::npos) << Utf16ToUtf8(log.entries[0]);
  EXPECT_EQ(testing::ReadBytes(Name(path)).size(), total * line);
}

// The outputs go with the records that name them: each rotation drops the
// records of the older file, and with them their files; the outputs of the
// records still kept stay.
TEST(RunHistoryTest, ARotationRemovesTheOutputsOfTheRecordsItDrops) {
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  OpenRunHistory(path);
  const std::string long_name(2000, 'x');
  std::vector<std::string> names;
  const size_t per_file = kRunHistoryLimit / EncodeRunRecord(TestRecord(0, long_name)).size();
  for (size_t i = 0; i < per_file * 2 + 10; ++i) {
    RunRecord record = TestRecord(0, long_name);
    if (i % 100 == 0) {
      record.output = NewRunOutputName(record.start, 0);
      record.output_bytes = 6;
      ASSERT_TRUE(SaveRunOutput(record.output, "hello\n"));
      names.push_back(record.output);
    }
    AppendRunRecord(record);
  }
  CloseRunHistory();
  const std::filesystem::path folder = dir.path() / "runs.jsonl.d";
  std::set<std::string> expected;
  for (const RunRecord& r : ReadRunHistory(path).records) {
    if (!r.output.empty()) expected.insert(r.output);
  }
  std::set<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) present.insert(entry.path().filename().string());
  EXPECT_EQ(present, expected);
  EXPECT_LT(present.size(), names.size());
  EXPECT_EQ(testing::ReadBytes(folder / *present.begin()), "hello\n");
}

TEST(RunHistoryTest, AnOutputFolderThatCannotBeWrittenIsLoggedOnce) {
  EntryList log;
  OpenLogToSink(&log);
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  testing::WriteBytes(dir.path() / "runs.jsonl.d", "a file where the folder should be");
  OpenRunHistory(path);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(SaveRunOutput(NewRunOutputName(0, 1), "x"));
  EXPECT_FALSE(SaveRunOutput("../escape", "x"));
  CloseRunHistory();
  OpenLogToSink(nullptr);
  ASSERT_EQ(log.entries.size(), 1u);
  const Text expected = u"run output folder '" + RunOutputFolder(path) + u"' could not be written";
  EXPECT_NE(log.entries[0].find(expected), Text::npos) << Utf16ToUtf8(log.entries[0]);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape"));
}

}  // namespace
}  // namespace tovrin
