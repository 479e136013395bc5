/*
 * Checks how entries are composed and how the log file behaves over opening, writing and closing.
 * The LogEntry tests pass fixed times to ComposeLogEntry and look at the runs a recording sink
 * collected. The LogFileTest tests go through the real log in a temporary folder and compare the
 * file's bytes, building what they expect from helpers for the header, encoding and entry end, so
 * that the same checks hold on each platform. The log and LogPath are shared by the whole process,
 * so the fixture sets the path before a test and closes the log after it.
 */
#include "log/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/paths.h"
#include "base/testing.h"
#include "log/event_sink_testing.h"
#include "log/log_testing.h"

namespace tovrin {
namespace {

using testing::LogEntryEnd;
using testing::LogFileBytes;
using testing::LogFileHeader;
using testing::ReadBytes;
using testing::TempDir;

// Keeps every write as its own run.
class RecordingSink : public LogSink {
 public:
  // Copies the units, because the composer reuses its line buffer after the call returns.
  void Write(const char16_t* units, size_t count) override { writes.emplace_back(units, count); }
  void EndEntry() override { ++entries; }
  std::vector<Text> writes;
  int entries = 0;
};

// Day first, as the log writes it.
SystemTime At(int day, int month, int year, int hour, int minute, int second) {
  return CalendarTime(year, month, day, hour, minute, second);
}

TEST(LogEntry, PrefixHasLeadingZerosAnd24Units) {
  RecordingSink sink;
  ComposeLogEntry(At(7, 3, 2024, 9, 5, 3), u"\r\n", {u"Log file ", u"opened."}, sink);
  ASSERT_EQ(sink.writes.size(), 1u);
  EXPECT_EQ(sink.writes[0], u"\r\n07-03-2024 09:05:03 - Log file opened.");
  // 2 units of separator, 22 of date, time and dash, and 16 of text.
  EXPECT_EQ(sink.writes[0].size(), 40u);
  EXPECT_EQ(sink.entries, 1);

  RecordingSink early;
  ComposeLogEntry(At(1, 2, 2025, 3, 4, 5), u"\r\n", {u"x"}, early);
  EXPECT_EQ(early.writes[0], u"\r\n01-02-2025 03:04:05 - x");
}

TEST(LogEntry, NumberPieceBringsItsOwnBlank) {
  RecordingSink sink;
  ComposeLogEntry(At(1, 1, 2024, 0, 0, 0), u"\r\n",
                  {u"  ", u"unknow value '", u"abc", u"' in line", 7, u"|", -12, u"|",
                   int64_t{4294967296}},
                  sink);
  // Skips the 24 units before the pieces. The numbers cover a positive, a negative and one that
  // needs more than 32 bits; no text piece supplies the blank before them.
  EXPECT_EQ(sink.writes[0].substr(24), u"  unknow value 'abc' in line 7| -12| 4294967296");
}

// The 24 units of separator and stamp count towards the first run. With 600 units behind them they
// go out alone, then 255, 255 and 90 follow; "xy" still joins them to make 26, and the 300 after
// it leave as 255 and 45.
TEST(LogEntry, SplitsIntoRunsOf255Units) {
  const Text prefix_free(231, u'a');  // 24 + 231 = 255
  struct Case {
    const char* name;
    std::vector<Text> pieces;
    std::vector<size_t> write_sizes;
  } cases[] = {
      {"exactly 255", {prefix_free}, {255}},
      {"256 in two pieces", {prefix_free, Text(u"b")}, {255, 1}},
      {"one piece of 600", {Text(600, u'c')}, {24, 255, 255, 90}},
      {"short then long", {Text(u"xy"), Text(300, u'd')}, {26, 255, 45}},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    // The LogPiece objects view the texts in the case table, which must outlive the call.
    std::vector<LogPiece> pieces(c.pieces.begin(), c.pieces.end());
    // initializer_list cannot be built at run time; pass pieces one by one.
    switch (pieces.size()) {
      case 1: ComposeLogEntry(At(1, 1, 2024, 0, 0, 0), u"\r\n", {pieces[0]}, sink); break;
      case 2: ComposeLogEntry(At(1, 1, 2024, 0, 0, 0), u"\r\n", {pieces[0], pieces[1]}, sink); break;
    }
    std::vector<size_t> sizes;
    Text joined;
    for (const Text& w : sink.writes) {
      sizes.push_back(w.size());
      joined += w;
    }
    EXPECT_EQ(sizes, c.write_sizes) << c.name;
    Text expected = u"\r\n01-01-2024 00:00:00 - ";
    for (const Text& p : c.pieces) expected += p;
    EXPECT_EQ(joined, expected) << c.name << ": no unit lost or repeated";
  }
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("halvo.log");
    LogPath = path_;
  }
  void TearDown() override {
    // An ASSERT that fails leaves the test early with the log perhaps still open; closing here
    // keeps that from reaching the next test. On a closed log this just returns false.
    CloseLog();
    LogPath.reset();
  }
  std::string Contents() { return ReadBytes(dir_.path() / "halvo.log"); }

  TempDir dir_;
  Text path_;
};

TEST_F(LogFileTest, NewFileGetsHeaderThenFramedEntries) {
  EXPECT_FALSE(IsLogOpen());
  // Had this entry been kept or queued, the check for "first" right behind the header would fail.
  LogWriter({u"dropped while closed"});
  OpenLog();
  ASSERT_TRUE(IsLogOpen());
  LogWriter({u"first"});
  LogWriter({u"' in line", 12});
  EXPECT_TRUE(CloseLog());
  EXPECT_FALSE(IsLogOpen());
  EXPECT_FALSE(CloseLog()) << "closing a closed log fails";

  const std::string bytes = Contents();
  const std::string header = LogFileHeader();
  ASSERT_EQ(bytes.substr(0, header.size()), header);
  const std::string sep = LogFileBytes(LogEntrySeparator());
  // The date serves only for its length: the real stamp differs at each run but has as many units.
  const size_t prefix = sep.size() + LogFileBytes(u"01-01-2024 00:00:00 - ").size();
  size_t at = header.size();
  EXPECT_EQ(bytes.substr(at, sep.size()), sep);
  at += prefix;
  const std::string first = LogFileBytes(u"first") + LogEntryEnd();
  EXPECT_EQ(bytes.substr(at, first.size()), first);
  at += first.size();
  EXPECT_EQ(bytes.substr(at, sep.size()), sep);
  at += prefix;
  // Without a length, substr runs to the end of the file, so this also proves that nothing follows
  // the last entry.
  EXPECT_EQ(bytes.substr(at), LogFileBytes(u"' in line 12") + LogEntryEnd())
      << "the last entry ends as every entry ends";
}

TEST_F(LogFileTest, ReopeningAppendsWithoutSecondHeader) {
  OpenLog();
  LogWriter({u"one"});
  CloseLog();
  const size_t first_size = Contents().size();
  OpenLog();
  OpenLog();  // open already: nothing happens
  LogWriter({u"two"});
  CloseLog();
  const std::string bytes = Contents();
  // "one" and "two" are equally long, so the second session must add exactly what the first did
  // less the header. A second header would make the file longer.
  EXPECT_EQ(bytes.size(), first_size + (first_size - LogFileHeader().size()));
  const std::string two = LogFileBytes(u"two") + LogEntryEnd();
  EXPECT_EQ(bytes.substr(bytes.size() - two.size()), two);
}

// The header belongs to a file that the opening creates, not to one that is merely empty.
TEST_F(LogFileTest, ExistingEmptyFileGetsNoHeader) {
  testing::WriteBytes(dir_.path() / "halvo.log", "");
  OpenLog();
  LogWriter({u"x"});
  CloseLog();
  const std::string bytes = Contents();
  const std::string sep = LogFileBytes(LogEntrySeparator());
  const std::string entry = LogFileBytes(u"x") + LogEntryEnd();
  EXPECT_EQ(bytes.substr(0, sep.size()), sep);
  EXPECT_EQ(bytes.size(), sep.size() + LogFileBytes(u"01-01-2024 00:00:00 - ").size() + entry.size())
      << "nothing before the entry";
  EXPECT_EQ(bytes.substr(bytes.size() - entry.size()), entry);
}

TEST_F(LogFileTest, UnopenablePathLeavesLogClosed) {
  // Must stand before OpenLog, which reports the failure while it runs.
  testing::RecordingEventSink events;
  LogPath = dir_.File("missing-folder/halvo.log");
  OpenLog();
  EXPECT_FALSE(IsLogOpen());
  // With no log, the event sink is the only trace: once for this opening.
  const std::vector<Text> said = events.lines();
  ASSERT_EQ(said.size(), 1u);
  const Text begins = u"can't open log file '" + *LogPath + u"': ";
  EXPECT_EQ(said[0].substr(0, begins.size()), begins);
  EXPECT_GT(said[0].size(), begins.size()) << "with the reason";
}

// Many writers with opens and closes in between: every entry of at most 255
// units is whole, and nothing is written while the log is closed.
TEST_F(LogFileTest, ConcurrentWritersNeverTearShortEntries) {
  OpenLog();
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w) {
    writers.emplace_back([w] {
      // Each writer has its own letter, so a mix of two entries shows. With the brackets, the
      // stamp and the separator an entry has at most 226 units and stays within one run of 255.
      const Text body(200, static_cast<char16_t>(u'A' + w));
      for (int i = 0; i < 300; ++i) LogWriter({u"<", body, u">"});
    });
  }
  std::thread toggler([&] {
    while (!stop) {
      // Writes that fall between these two calls are dropped, so how many entries reach the file
      // is left to chance.
      CloseLog();
      OpenLog();
    }
  });
  for (auto& t : writers) t.join();
  // Set only after the writers have ended, so that closing and opening go on during all their
  // writes.
  stop = true;
  toggler.join();
  // The toggler's last step is an opening, so the log is normally open here and must be closed
  // before the file is read.
  CloseLog();

  const std::string bytes = Contents();
  const std::string sep = LogFileBytes(LogEntrySeparator());
  const size_t prefix_bytes = LogFileBytes(u"01-01-2024 00:00:00 - ").size();
  // Reopening appends without a header, so one header at the start is all there is to skip; a
  // later one would fail the separator or bracket check.
  size_t at = LogFileHeader().size();
  int entries = 0;
  while (at < bytes.size()) {
    ASSERT_EQ(bytes.substr(at, sep.size()), sep) << "entry " << entries;
    at += sep.size() + prefix_bytes;
    const std::string open = LogFileBytes(u"<");
    ASSERT_EQ(bytes.substr(at, open.size()), open);
    at += open.size();
    // The writer's letter; its first byte is the letter in both encodings.
    const char16_t letter = static_cast<char16_t>(bytes[at]);
    const std::string body = LogFileBytes(Text(200, letter) + u">") + LogEntryEnd();
    // One comparison covers the 200 equal letters, the closing bracket and the entry's end, so a
    // foreign letter or a missing unit fails it.
    ASSERT_EQ(bytes.substr(at, body.size()), body) << "entry " << entries << " torn";
    at += body.size();
    ++entries;
  }
  // Guards against an empty file, for which the loop above would check nothing.
  EXPECT_GT(entries, 0);
}

}  // namespace
}  // namespace tovrin
