/*
 * Checks how history lines turn back into records, first from bytes in memory, then from files in
 * a temporary folder. Line encodes the records that the tests mix with broken or foreign text. The
 * file tests write NAME.1 and NAME directly, without opening a history, and read them back through
 * ReadRunHistory or LatestDueByJob.
 */
#include "history/run_history_reader.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "history/run_history.h"

namespace tovrin {
namespace {

using testing::TempDir;

// The encoded text ends in a line feed, so results can be joined as they are. Job 0 gives an
// on-start record, which LatestDueByJob leaves out.
std::string Line(uint32_t job, const std::string& task, const std::string& schedule, FileTime due) {
  RunRecord r;
  r.kind = job != 0 ? RunKind::kJob : RunKind::kOnStart;
  r.job = job;
  r.task = task;
  r.schedule = schedule;
  r.due = r.start = r.end = due;
  return EncodeRunRecord(r);
}

// A whole number of milliseconds (10,000 units each), so a due moment comes back from its record
// unchanged and can be compared exactly.
constexpr FileTime kT = 134'000'000'000'000'000;
constexpr FileTime kSecond = 10'000'000;  // records keep milliseconds

TEST(RunHistoryReaderTest, WhatIsNotARecordIsSkippedAndCountedAndTheRestIsRead) {
  const std::string a = Line(1, "a", "s", kT);
  const std::string b = Line(2, "b", "s", kT);
  // The foreign case counts three skipped lines: plain text, JSON that lacks a record's fields,
  // and control bytes. The length 3 given for the last keeps its NUL, at which a C string would
  // end.
  const struct {
    const char* what;
    std::string bytes;
    size_t records;
    size_t skipped;
  } cases[] = {
      {"empty", "", 0, 0},
      {"blank lines", "\n\n", 0, 0},
      {"two records", a + b, 2, 0},
      {"last line cut short", a + b.substr(0, 40), 1, 1},
      {"no final line feed", a + b.substr(0, b.size() - 1), 2, 0},
      {"CR LF", a.substr(0, a.size() - 1) + "\r\n" + b, 2, 0},
      {"foreign lines", "hello\n" + a + "{\"kind\":\"job\"}\n" + b + std::string("\x00\x01\n", 3), 2, 3},
  };
  for (const auto& c : cases) {
    // Made anew for each case, since ParseRunHistory adds to what is there.
    RunHistoryContents contents;
    ParseRunHistory(c.bytes, &contents);
    EXPECT_EQ(contents.records.size(), c.records) << c.what;
    EXPECT_EQ(contents.skipped, c.skipped) << c.what;
  }
}

TEST(RunHistoryReaderTest, TheRotatedFileIsReadFirstAndAMissingHistoryIsEmpty) {
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  RunHistoryContents none = ReadRunHistory(path);
  EXPECT_FALSE(none.found);
  EXPECT_TRUE(none.records.empty());

  testing::WriteBytes(dir.path() / "runs.jsonl.1", Line(1, "old", "s", kT));
  testing::WriteBytes(dir.path() / "runs.jsonl", Line(1, "new", "s", kT + 1 * kSecond));
  const RunHistoryContents both = ReadRunHistory(path);
  EXPECT_TRUE(both.found);
  // Fatal, because the lines below index both records.
  ASSERT_EQ(both.records.size(), 2u);
  EXPECT_EQ(both.records[0].task, "old");
  EXPECT_EQ(both.records[1].task, "new");
}

TEST(RunHistoryReaderTest, LatestDueByJobKnowsAJobByItsTaskAndScheduleAndSkipsOnStartRuns) {
  TempDir dir;
  const Text path = dir.File("runs.jsonl");
  testing::WriteBytes(dir.path() / "runs.jsonl.1", Line(1, "backup", "cron 0 3", kT + 5 * kSecond));
  // The +7 record follows the +9 one, so taking the last record instead of the latest due would
  // fail here. The on-start run at +100 would win if it were counted.
  testing::WriteBytes(dir.path() / "runs.jsonl",
                      Line(1, "backup", "cron 0 3", kT + 9 * kSecond) +
                          Line(4, "backup", "cron 0 3", kT + 7 * kSecond) +       // the same job, moved in the file
                          Line(1, "backup", "cron 0 4", kT + 1 * kSecond) +       // edited: another job
                          Line(2, "r\xC3\xA9sum\xC3\xA9", "s", kT + 3 * kSecond) +
                          Line(0, "boot", "", kT + 100 * kSecond) + "garbage\n");
  const std::map<JobKey, FileTime> latest = LatestDueByJob(path);
  const std::map<JobKey, FileTime> expected = {
      {{"backup", "cron 0 3", ""}, kT + 9 * kSecond},
      {{"backup", "cron 0 4", ""}, kT + 1 * kSecond},
      {{"r\xC3\xA9sum\xC3\xA9", "s", ""}, kT + 3 * kSecond},
  };
  EXPECT_EQ(latest, expected);
  EXPECT_TRUE(LatestDueByJob(dir.File("missing.jsonl")).empty());
}

}  // namespace
}  // namespace tovrin
