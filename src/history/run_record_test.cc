/*
 * Checks that a run record survives the trip to one line of JSON and back, that bad lines are
 * refused, and that job keys and UTC times compare and read as promised. JobRecord supplies a
 * filled job run, which the tests encode as it is, vary in a field or two, or turn into text and
 * edit. ExpectSame then compares what DecodeRunRecord gives with what went in. The decoder has two
 * ways to read a line, a quick scan and a general JSON parser, so several inputs are shaped to
 * force the second. The tests share no state and can run in any order.
 */
#include "history/run_record.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace {

// The check is an EXPECT because an ASSERT can stand only in a function that returns void. The
// result falls on a whole millisecond, which the text form needs to give the same time back.
FileTime At(int year, int month, int day, int hour, int minute, int second, int ms) {
  SystemTime t = CalendarTime(year, month, day, hour, minute, second);
  t.milliseconds = static_cast<uint16_t>(ms);
  FileTime out = 0;
  EXPECT_TRUE(SystemTimeToFileTime(t, &out));
  return out;
}

// The kind stays at its default, a job run, so the decoder requires a job number above 0 and a
// schedule. Name and output stay empty, and their keys are then left out of the line.
RunRecord JobRecord() {
  RunRecord r;
  r.job = 3;
  r.task = "backup";
  r.schedule = "start none period none cron 0 3 * * *";
  r.due = At(2026, 12, 17, 3, 0, 0, 0);
  r.start = At(2026, 12, 17, 3, 0, 0, 12);
  r.end = At(2026, 12, 17, 3, 0, 1, 250);
  r.outcome = RunOutcome::kFailed;
  r.errorlevel = 1;
  // This is how -1 looks as an unsigned 32-bit status, and the largest value the decoder takes;
  // one more is among the refused lines below. It differs from errorlevel, so swapping the two
  // fields would show.
  r.result = 4294967295u;
  r.has_exit = true;
  r.exit = 4294967295u;
  r.failure_line = 12;
  r.failure_command = "runappandwaitforclose";
  return r;
}

// RunRecord has no equality of its own, so a field added to it needs a line here, or its loss
// between writing and reading goes unnoticed.
void ExpectSame(const RunRecord& a, const RunRecord& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.job, b.job);
  EXPECT_EQ(a.task, b.task);
  EXPECT_EQ(a.schedule, b.schedule);
  EXPECT_EQ(a.due, b.due);
  EXPECT_EQ(a.start, b.start);
  EXPECT_EQ(a.end, b.end);
  EXPECT_EQ(a.outcome, b.outcome);
  EXPECT_EQ(a.errorlevel, b.errorlevel);
  EXPECT_EQ(a.result, b.result);
  EXPECT_EQ(a.has_status, b.has_status);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.has_exit, b.has_exit);
  EXPECT_EQ(a.exit, b.exit);
  EXPECT_EQ(a.failure_line, b.failure_line);
  EXPECT_EQ(a.failure_command, b.failure_command);
  EXPECT_EQ(a.output, b.output);
  EXPECT_EQ(a.output_bytes, b.output_bytes);
  EXPECT_EQ(a.output_cut, b.output_cut);
}

TEST(RunRecordTest, AJobRunIsOneLineWithItsFieldsInAFixedOrder) {
  // Comparing the whole line fixes the order of the keys, the absence of blanks and the closing
  // line feed. Blanks would still decode, but the quick scan would give up on them.
  EXPECT_EQ(EncodeRunRecord(JobRecord()),
            "{\"kind\":\"job\",\"job\":3,\"task\":\"backup\","
            "\"schedule\":\"start none period none cron 0 3 * * *\","
            "\"due\":\"2026-12-17T03:00:00.000Z\",\"start\":\"2026-12-17T03:00:00.012Z\","
            "\"end\":\"2026-12-17T03:00:01.250Z\",\"outcome\":\"failed\",\"errorlevel\":1,"
            "\"result\":4294967295,\"exit\":4294967295,"
            "\"failure\":{\"line\":12,\"command\":\"runappandwaitforclose\"}}\n");
}

// A record written before runs had a verdict says "ended" and has no exit.
TEST(RunRecordTest, AnOlderRecordThatSaysEndedReadsBack) {
  RunRecord record;
  // A missing "exit" or "failure" does not refuse the line: the decoder reads both as optional,
  // after the required fields have passed.
  ASSERT_TRUE(DecodeRunRecord(
      "{\"kind\":\"job\",\"job\":3,\"task\":\"backup\",\"schedule\":\"s\",\"due\":\"2026-12-17T03:00:00.000Z\","
      "\"start\":\"2026-12-17T03:00:00.012Z\",\"end\":\"2026-12-17T03:00:01.250Z\",\"outcome\":\"ended\","
      "\"errorlevel\":0,\"result\":0}",
      &record));
  EXPECT_EQ(record.outcome, RunOutcome::kEnded);
  EXPECT_FALSE(record.has_exit);
  EXPECT_TRUE(record.failure_command.empty());
}

TEST(RunRecordTest, EveryKindOfRunReadsBackAsWritten) {
  RunRecord terminated = JobRecord();
  terminated.outcome = RunOutcome::kTerminated;
  RunRecord not_started = JobRecord();
  not_started.outcome = RunOutcome::kNotStarted;
  not_started.errorlevel = not_started.result = 0;  // written as null
  // Null reads back as 0 with has_status false, so the record must hold just that before writing,
  // or the comparison would fail.
  not_started.has_status = false;
  RunRecord skipped = not_started;  // left out by its job's overlap policy
  skipped.outcome = RunOutcome::kSkipped;
  RunRecord timed_out = JobRecord();
  timed_out.outcome = RunOutcome::kTimedOut;
  RunRecord replaced = JobRecord();
  replaced.outcome = RunOutcome::kReplaced;
  RunRecord given_up = terminated;  // a stop gave up on it while busy
  given_up.errorlevel = given_up.result = 0;
  // A terminated run did begin, so here has_status alone makes the encoder write null; for the not
  // started and skipped runs the outcome is enough.
  given_up.has_status = false;
  RunRecord on_start = JobRecord();
  on_start.kind = RunKind::kOnStart;
  // Neither a job number nor a schedule is written for this kind, and both read back as their
  // defaults, so they are reset here to match.
  on_start.job = 0;
  on_start.schedule.clear();
  // The first byte of the accented letter stops the quick scan, so this record is read by the
  // general parser.
  on_start.task = "d\xC3\xA9marrage \"quoted\" \\ \t";  // UTF-8 and characters JSON escapes
  RunRecord printed = JobRecord();
  printed.output = "20261217T030000.012Z-job3-1.out";
  // More than 4294967295, so a count squeezed into 32 bits anywhere on the way would not match.
  printed.output_bytes = 5'000'000'000;
  printed.output_cut = true;
  RunRecord unsaved = JobRecord();  // printed, but the folder could not be written
  unsaved.output_bytes = 12;
  for (const RunRecord& record :
       {JobRecord(), terminated, not_started, skipped, timed_out, replaced, given_up, on_start, printed, unsaved}) {
    const std::string line = EncodeRunRecord(record);
    // The only line feed is the last character; one inside the record would split it in two for a
    // reader that goes line by line.
    ASSERT_EQ(line.find('\n'), line.size() - 1);
    RunRecord back;
    ASSERT_TRUE(DecodeRunRecord(std::string_view(line).substr(0, line.size() - 1), &back)) << line;
    ExpectSame(back, record);
  }
  EXPECT_NE(EncodeRunRecord(not_started).find("\"errorlevel\":null,\"result\":null"), std::string::npos);
  EXPECT_NE(EncodeRunRecord(skipped).find("\"outcome\":\"skipped\",\"errorlevel\":null,\"result\":null"),
            std::string::npos);
  EXPECT_NE(EncodeRunRecord(timed_out).find("\"outcome\":\"timed out\""), std::string::npos);
  EXPECT_NE(EncodeRunRecord(given_up).find("\"outcome\":\"terminated\",\"errorlevel\":null,\"result\":null"),
            std::string::npos);
  EXPECT_EQ(EncodeRunRecord(on_start).find("\"job\""), std::string::npos);
  EXPECT_EQ(EncodeRunRecord(JobRecord()).find("output"), std::string::npos) << "nothing printed, no fields";
  // The closing brace in the pattern shows that output_cut comes last: without a path argument, no
  // "output_path" follows.
  EXPECT_NE(EncodeRunRecord(printed).find(
                "\"output\":\"20261217T030000.012Z-job3-1.out\",\"output_bytes\":5000000000,\"output_cut\":true}"),
            std::string::npos);
  EXPECT_NE(EncodeRunRecord(unsaved).find("\"output_bytes\":12,\"output_cut\":false}"), std::string::npos);
  EXPECT_NE(EncodeRunRecord(on_start).find("\"kind\":\"on start\""), std::string::npos);
}

// The name is joined to the output folder to show and to delete the file:
// anything that could name another file is not read as one.
TEST(RunRecordTest, AnOutputNameThatIsNotAPlainFileNameIsNotRead) {
  // Names starting with a dot fail on that alone, the empty one on its length, and the others on a
  // slash, backslash, colon or blank. The four backslashes are two in the JSON text and one in the
  // name once parsed.
  const char* const names[] = {"../etc/passwd", "/etc/passwd", "a/b", "a\\\\b", "..", ".hidden", "", "c:x", "a b"};
  for (const char* name : names) {
    RunRecord record;
    ASSERT_TRUE(DecodeRunRecord("{\"kind\":\"on start\",\"task\":\"t\",\"due\":\"2026-12-17T03:00:00.000Z\","
                                "\"start\":\"2026-12-17T03:00:00.000Z\",\"end\":\"2026-12-17T03:00:00.000Z\","
                                "\"outcome\":\"succeeded\",\"errorlevel\":0,\"result\":0,\"output\":\"" +
                                    std::string(name) + "\",\"output_bytes\":3,\"output_cut\":false}",
                                &record))
        << name;
    // Only the name is dropped. The byte count is stored before the name is looked at, so the
    // record still tells that 3 bytes were printed.
    EXPECT_EQ(record.output, "") << name;
    EXPECT_EQ(record.output_bytes, 3u) << name;
  }
  EXPECT_TRUE(IsRunOutputName("20261217T030000.012Z-start-7.out"));
}

TEST(RunRecordTest, ANameThatIsNotUtf8IsWrittenWithAReplacementNotRefused) {
  RunRecord record = JobRecord();
  // The byte FF occurs nowhere in valid UTF-8. With its default error handling the JSON library
  // would throw here; the encoder asks for replacement, which gives the three bytes EF BF BD.
  record.task = "a\xFFz";
  const std::string line = EncodeRunRecord(record);
  RunRecord back;
  // The line feed is still on the line. The general parser reads this one, because of the
  // replacement character, and JSON allows white space after the value.
  ASSERT_TRUE(DecodeRunRecord(line, &back));
  EXPECT_EQ(back.task, "a\xEF\xBF\xBDz");
}

TEST(RunRecordTest, LinesThatAreNotRecordsAreRefused) {
  std::string good = EncodeRunRecord(JobRecord());
  good.pop_back();
  // Changes the first match only, so the time edits below hit "due". The text must occur in the
  // line: otherwise find gives npos and replace throws, rather than an unchanged line being
  // tested.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string line = good;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  // Both readers are covered. 4294967296 passes the quick scan as a 64-bit number and fails the
  // 32-bit range check, while -3 and 1.5 make the scan give up and reach the decoder as a kind it
  // does not take. The bare string parses as JSON but is no object.
  const std::string bad[] = {
      "",
      "not json",
      "[1,2]",
      "\"text\"",
      good.substr(0, good.size() / 2),  // cut short by a crash
      replaced("\"kind\":\"job\"", "\"kind\":\"timer\""),
      replaced("\"job\":3", "\"job\":0"),
      replaced("\"job\":3", "\"job\":-3"),
      replaced("\"job\":3", "\"job\":\"3\""),
      replaced("\"task\":\"backup\",", ""),
      replaced("\"schedule\":\"start none period none cron 0 3 * * *\",", ""),
      replaced("2026-12-17T03:00:00.000Z", "2026-12-17 03:00:00"),
      replaced("2026-12-17T03:00:00.000Z", "2026-02-30T03:00:00.000Z"),
      replaced("\"outcome\":\"failed\"", "\"outcome\":\"done\""),
      replaced("\"errorlevel\":1", "\"errorlevel\":-1"),
      replaced("\"result\":4294967295", "\"result\":4294967296"),
      replaced("\"result\":4294967295", "\"result\":1.5"),
  };
  for (const std::string& line : bad) {
    RunRecord record;
    EXPECT_FALSE(DecodeRunRecord(line, &record)) << line;
  }
}

// The lines the service writes are read by a quick scan, every other line
// by the general parser: the same record in another dress (blanks, escapes,
// another order, fields unknown, nested or given twice) reads alike.
TEST(RunRecordTest, AnyDressOfALineReadsAsItsPlainForm) {
  std::string plain = EncodeRunRecord(JobRecord());
  plain.pop_back();
  RunRecord expected;
  ASSERT_TRUE(DecodeRunRecord(plain, &expected));
  // The plain form must itself be right first, since the loop below compares only against what it
  // gave.
  ExpectSame(expected, JobRecord());
  const auto replaced = [&plain](const std::string& from, const std::string& to) {
    std::string line = plain;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  const std::string moved = replaced("\"job\":3,", "");
  // The repeated "job" comes once without a blank, for the quick scan, and once with one, for the
  // general parser: in both the later 3 replaces the 5. Keys nested deeper, such as the 7 inside
  // "extra" or the 1 inside the failure, must not reach the record's own fields.
  const std::string dressed[] = {
      replaced("{", "{ "),
      plain + " ",
      replaced("\"task\":\"backup\"", "\"task\" : \"b\\u0061ckup\""),
      moved.substr(0, moved.find("\"task\"")) + "\"job\":3," + moved.substr(moved.find("\"task\"")),
      replaced("{", "{\"extra\":[1,{\"job\":7}],"),
      replaced("\"job\":3,", "\"job\":5,\"job\":3,"),
      replaced("\"job\":3,", "\"job\": 5,\"job\":3,"),
      replaced("\"failure\":{", "\"failure\":{\"line\":99,\"x\":{\"line\":1},"),
      replaced("\"failure\":{", "\"failure\":\"none\",\"failure\":{"),
  };
  for (const std::string& line : dressed) {
    RunRecord back;
    ASSERT_TRUE(DecodeRunRecord(line, &back)) << line;
    ExpectSame(back, expected);
  }
  RunRecord back;
  // Meeting the key "failure" again clears the mark that an object was seen, and null does not set
  // it, so the line and command stored from the first one are never copied.
  ASSERT_TRUE(DecodeRunRecord(replaced("}}", "},\"failure\":null}"), &back));
  EXPECT_EQ(back.failure_command, "") << "the later failure, which is none, holds";
}

// A job keeps its identity through edits of its task or times only when it
// has a name; without one, its task and times are what it is.
TEST(JobKeyTest, ANamedJobIsKnownByItsNameAloneAnUnnamedOneByItsTaskAndTimes) {
  // The last pair shares task and times, yet differs: a key with a name compares by it alone, one
  // without leaves that place empty, so the two cannot be equal.
  const struct {
    JobKey a, b;
    bool same;
  } cases[] = {
      {{"backup", "cron 0 3", "nightly"}, {"copy", "cron 0 4", "nightly"}, true},
      {{"backup", "cron 0 3", "nightly"}, {"backup", "cron 0 3", "weekly"}, false},
      {{"backup", "cron 0 3", ""}, {"backup", "cron 0 3", ""}, true},
      {{"backup", "cron 0 3", ""}, {"backup", "cron 0 4", ""}, false},
      {{"backup", "cron 0 3", ""}, {"copy", "cron 0 3", ""}, false},
      {{"backup", "cron 0 3", "nightly"}, {"backup", "cron 0 3", ""}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.same) << c.a.task << " " << c.a.name << " / " << c.b.task << " " << c.b.name;
    // Neither before the other means equal in order. This must match ==, or a sorted container
    // would treat as one job what a direct comparison keeps apart.
    EXPECT_EQ(!(c.a < c.b) && !(c.b < c.a), c.same) << "the order agrees";
  }
}

TEST(RunRecordTest, IsoTimesHaveMillisecondsAndReadBack) {
  // The edges are a leap day at the last millisecond before midnight, and 1601, the earliest year
  // ParseIsoUtc accepts, with a millisecond that needs its leading zeros.
  const struct {
    FileTime time;
    const char* text;
  } cases[] = {
      {At(2026, 12, 17, 3, 0, 0, 0), "2026-12-17T03:00:00.000Z"},
      {At(2028, 2, 29, 23, 59, 59, 999), "2028-02-29T23:59:59.999Z"},
      {At(1601, 1, 1, 0, 0, 0, 1), "1601-01-01T00:00:00.001Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsoUtcText(c.time), c.text);
    FileTime back = 0;
    EXPECT_TRUE(ParseIsoUtc(c.text, &back));
    EXPECT_EQ(back, c.time);
  }
  // Below a millisecond the text says nothing.
  EXPECT_EQ(IsoUtcText(At(2026, 1, 1, 0, 0, 0, 5) + 9'999), "2026-01-01T00:00:00.005Z");
}

}  // namespace
}  // namespace tovrin
