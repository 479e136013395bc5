// `halvo check`'s warnings and hints, run as the real executable: each
// misreading gets its warning on the right line, each correct counterpart
// gets none, hints stand under the errors they explain, --strict turns
// warnings into exit code 3, and the service's own read of the same files
// logs exactly its errors, nothing of the notes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing.h"
#include "config/config_testing.h"
#include "config/configuration.h"
#include "front/check_verb.h"
#include "front/run_program_testing.h"

namespace tovrin {
namespace {

using testing::HalvoExecutable;
using testing::RunProgram;

// Lines 1 to 7: a job with a time, so that no file below is warned of as
// one that stops the service at once unless it says so.
constexpr char16_t kPrelude[] = u"task t {\nexit\n}\njob {\ntask t\nperiod 60\n}\n";

// One file text and the complete output expected for it. The lines stand in the order of printing,
// not of the file: errors with their notes as the reader meets them, then the warnings sorted by
// line.
struct NoteCase {
  const char* what;
  Text text;                        // from line 8 on, after kPrelude
  std::vector<std::string> output;  // --format=gnu, each line without "FILE:"
};

// Runs the real executable on files in a temporary directory that belongs to the single test,
// since googletest builds a new fixture object for each one.
class CheckNotesTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps googletest from running the test body, so the tests below can
  // use the executable's path without checking it again.
  void SetUp() override { ASSERT_FALSE(HalvoExecutable().empty()) << "HALVO_EXE names the executable under test"; }

  Text Write(TextView text) {
    // The counter is raised before use, giving case1.conf, case2.conf and so on. A test can
    // therefore write many files without one replacing another.
    const std::string name = "case" + std::to_string(++files_) + ".conf";
    testing::WriteBytes(dir_.path() / name, testing::Utf16LeFileBytes(text));
    return dir_.File(name);
  }

  // The gnu lines of `halvo check`, each without its "FILE:".
  static std::vector<std::string> GnuLines(const Text& path, const std::string& output) {
    // The whole path is the prefix to cut, not the text up to the first colon: a Windows path has
    // a colon of its own after the drive letter.
    const std::string prefix = Utf16ToUtf8(path) + ":";
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      // A line that lacks the prefix is kept and marked with "!" instead of being dropped, so
      // unexpected output makes the comparison fail and shows up in its message. A warning about
      // the whole file has no line number and keeps the blank after "FILE:", as in " warning:
      // ...".
      lines.push_back(line.substr(0, prefix.size()) == prefix ? line.substr(prefix.size()) : "!" + line);
    }
    return lines;
  }

  testing::TempDir dir_;
  int files_ = 0;
};

TEST_F(CheckNotesTest, EachMisreadingIsWarnedOfOnItsLine) {
  const std::vector<NoteCase> cases = {
      {"a unit letter after a period",
       u"job {\ntask t\nperiod 10m\n}\n",
       {"10: warning: '10m' is read as 10 seconds: the 'm' after the number is ignored; 10 minutes would be "
        "'period 600'"}},
      {"an hour",
       u"job {\ntask t\nperiod 1h\n}\n",
       {"10: warning: '1h' is read as 1 second: the 'h' after the number is ignored; 1 hour would be 'period 3600'"}},
      {"the period's own unit written out",
       u"job {\ntask t\nperiod 30 seconds\n}\n",
       {"10: warning: '30 seconds' is read as 30 seconds: the 'seconds' after the number is ignored; write "
        "'period 30'"}},
      {"milliseconds after a sleep",
       u"task s {\nsleep 500ms\n}\n",
       {"9: warning: '500ms' is read as 500 milliseconds: the 'ms' after the number is ignored; write 'sleep 500'"}},
      {"seconds after a sleep that is long enough to be accepted",
       u"task s {\nsleep 120s\n}\n",
       {"9: warning: '120s' is read as 120 milliseconds: the 's' after the number is ignored; 120 seconds would be "
        "'sleep 120000'"}},
      {"a comment after a number",
       u"waitthreads 4 # four\n",
       {"8: warning: '4 # four' is read as 4: the '# four' after the number is ignored; a comment stands on a line "
        "of its own"}},
      {"a beep with a blank before its comma",
       u"task s {\nbeep 440 , 200\n}\n",
       {"9: warning: '440 , 200' is read as 440,0: ', 200' after the separator is not a number"}},
      {"a negative period",
       u"job {\ntask t\nperiod -5\n}\n",
       {"10: warning: '-5' is read as 4294967291 seconds: a negative number wraps around to a very large one"}},
      {"a negative sleep",
       u"task s {\nsleep -1\n}\n",
       {"9: warning: '-1' is read as 4294967295 milliseconds: a negative number wraps around to a very large one"}},
      {"a condition with its equals sign split",
       u"task s {\nrunapp x\nif result = = 1\nexit\nendif\n}\n",
       {"10: warning: 'result = = 1' is read as 'result == 0': '= 1' is not a number"}},
      {"a not without its equals sign",
       u"task s {\nrunapp x\nif errorlevel ! 3\nexit\nendif\n}\n",
       {"10: warning: 'errorlevel ! 3' is read as 'errorlevel >= 0': '! 3' is not a number; '!' alone is no "
        "operator, not-equal is '!='"}},
      {"a condition without its number",
       u"task s {\nrunapp x\nif errorlevel ==\nexit\nendif\n}\n",
       {"10: warning: 'errorlevel ==' is read as 'errorlevel == 0': no number is written"}},
      {"text after a condition's number",
       u"task s {\nrunapp x\nif result == 1 then\nexit\nendif\n}\n",
       {"10: warning: 'result == 1 then' is read as 'result == 1': the 'then' after the number is ignored"}},
      {"a day that none of its months has",
       u"job {\ntask t\ncrontime 0 2 31 2 *\n}\n",
       {"10: warning: crontime '0 2 31 2 *' never matches: none of its months has any of its days; the job never "
        "runs"}},
      {"the same with a start ahead",
       u"job {\ntask t\ncrontime 0 2 30,31 2 *\nstarttime 2999-01-01 00:00:00\n}\n",
       {"10: warning: crontime '0 2 30,31 2 *' never matches: none of its months has any of its days; the job runs "
        "only once, at its starttime"}},
      {"a start in the past without a period",
       u"job {\ntask t\nstarttime 2001-01-01 00:00:00\n}\n",
       {"10: warning: the starttime is past and the job has no period or crontime: the job never runs"}},
      {"a period given twice",
       u"job {\ntask t\nperiod 60\nperiod 120\n}\n",
       {"11: warning: 'period' is given again after line 10: in one job the later one wins"}},
      {"a job's task given twice, once as a block",
       u"job {\ntask t\ntask {\nexit\n}\nperiod 60\n}\n",
       {"10: warning: 'task' is given again after line 9: in one job the later one wins"}},
      {"a task setting given twice",
       u"task s {\nlogend on\nexit\nlogend off\n}\n",
       {"11: warning: 'logend' is given again after line 9: in one task the later one wins"}},
      {"waitthreads given twice",
       u"waitthreads 2\nwaitthreads 3\n",
       {"9: warning: 'waitthreads' is given again after line 8: in the file the later one wins"}},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Text path = Write(kPrelude + c.text);
    const testing::ProgramRun run = RunProgram(HalvoExecutable(), {u"check", u"--format=gnu", u"-c" + path});
    // Without --strict a warning leaves the exit code at kCheckClean, so this also shows that none
    // of these misreadings is counted as an error.
    EXPECT_EQ(run.exit_code, kCheckClean) << "warnings only";
    EXPECT_EQ(GnuLines(path, run.output), c.output);
    // The same file is read again, not a fresh copy: the path is part of each gnu line, and the
    // two outputs are compared whole below. --strict may change the exit code but not a word of
    // the output.
    const testing::ProgramRun strict =
        RunProgram(HalvoExecutable(), {u"check", u"--strict", u"--format=gnu", u"-c" + path});
    EXPECT_EQ(strict.exit_code, kCheckReported) << "--strict counts warnings";
    EXPECT_EQ(strict.output, run.output);
  }
}

TEST_F(CheckNotesTest, CorrectCounterpartsStaySilent) {
  // Many of these differ from a warned case in one detail. February 29 exists in leap years; "31
  // 2" with a weekday beside it still has days to match; a month range of 1-12 includes months
  // with 31 days. A past starttime is fine once a period, a crontime or a catchup gives the job
  // something to run. "if errorlevel -1" stays silent although a negative period or sleep is
  // warned of. The logstart and logend lines repeat across two tasks, which is no repetition
  // within one.
  const std::vector<Text> cases = {
      u"job {\ntask t\nperiod 600\n}\n",
      u"job {\ntask t\nperiod 0x10\n}\n",
      u"task s {\nsleep 500\nsleep 100\n}\n",
      u"# four\nwaitthreads 4\n",
      u"waitthreads\n",
      u"task s {\nbeep 440,200\nbeep 440 200\nbeep 440\n}\n",
      u"task s {\nrunapp x\nif result == 1\nexit\nendif\nif errorlevel != 3\nexit\nendif\n"
      u"if errorlevel 1\nexit\nendif\nif errorlevel==0\nexit\nendif\nif result <> 3\nexit\nendif\n"
      u"if errorlevel -1\nexit\nendif\n}\n",
      u"task s {\nrunapp x\nif errorlevel 1\nif result > 2\nexit\nelse\nsleep 100\nendif\nendif\n}\n",
      u"job {\ntask t\ncrontime 0 2 29 2 *\n}\n",
      u"job {\ntask t\ncrontime 0 2 31 2 1\n}\n",
      u"job {\ntask t\ncrontime 0 2 31 1-12 *\n}\n",
      u"job {\ntask t\nstarttime 2999-01-01 00:00:00\n}\n",
      u"job {\ntask t\nstarttime 2001-01-01 00:00:00\nperiod 3600\n}\n",
      u"job {\ntask t\nstarttime 2001-01-01 00:00:00\ncatchup last\n}\n",
      u"job {\ntask t\nstarttime 2001-01-01 00:00:00\ncrontime 0 * * * *\nperiod 60\nresumeforrun off\n"
      u"catchup none\n}\njob {\ntask t\nperiod 60\n}\n",
      u"task s {\nlogstart off\nlogend on\nexit\n}\ntask u {\nlogstart off\nexit\n}\n",
      u"job {\ntask {\nexit\n}\nperiod 60\n}\ntask a {\nexit\n}\ntask b {\nexit\n}\n",
      u"onstarthalvo t\n",
  };
  for (const Text& text : cases) {
    SCOPED_TRACE(Utf16ToUtf8(text));
    const Text path = Write(kPrelude + text);
    // With --strict a single warning would already turn the exit code into kCheckReported, so the
    // code and the empty output check the same thing in two ways.
    const testing::ProgramRun run =
        RunProgram(HalvoExecutable(), {u"check", u"--strict", u"--format=gnu", u"-c" + path});
    EXPECT_EQ(run.exit_code, kCheckClean);
    // Empty also means that the log entries that open and close the read leave no line in the gnu
    // form.
    EXPECT_EQ(run.output, "");
  }
}

TEST_F(CheckNotesTest, AFileWithNoTimeLeftIsWarnedOfAsAWhole) {
  // These texts go without kPrelude, whose job with a period of 60 would always have a time left.
  // The first file has no job block at all, the second a job whose one start has passed.
  for (const Text& text : {Text(u"task t {\nexit\n}\nonstarthalvo t\n"),
                           Text(u"task t {\nexit\n}\njob {\ntask t\nstarttime 2001-01-01 00:00:00\n}\n")}) {
    const Text path = Write(text);
    const testing::ProgramRun run = RunProgram(HalvoExecutable(), {u"check", u"--format=gnu", u"-c" + path});
    EXPECT_EQ(run.exit_code, kCheckClean);
    const std::vector<std::string> lines = GnuLines(path, run.output);
    // Calling back() on an empty vector is undefined, so a run without output has to end the test
    // here.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              " warning: no job has a time left: the service would log 'No more jobs.' and stop at once");
  }
}

TEST_F(CheckNotesTest, IfsThatWereNotReadAndOrphans) {
  const std::vector<NoteCase> cases = {
      {"a rejected if: its commands run unconditionally",
       u"task s {\nif ErrorLevel 1\nrunapp x\nendif\n}\n",
       {"9: unknow value 'ErrorLevel 1' in line 9", "11: unexpected 'endif' in line 11",
        "9: warning: this 'if' was not read: the commands from line 10 to its 'endif' on line 11 run "
        "unconditionally"}},
      {"an else without if",
       u"task s {\nrunapp x\nelse\nrunapp y\n}\n",
       {"10: unexpected 'else' in line 10", "10: warning: 'else' without 'if': the commands after it run "
                                            "unconditionally"}},
      {"an endif without if",
       u"task s {\nrunapp x\nendif\n}\n",
       {"10: unexpected 'endif' in line 10",
        "10: warning: 'endif' without 'if': it ends no condition, the commands above it run unconditionally"}},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Text path = Write(kPrelude + c.text);
    const testing::ProgramRun run = RunProgram(HalvoExecutable(), {u"check", u"--format=gnu", u"-c" + path});
    // The errors alone decide this code; --strict is not given.
    EXPECT_EQ(run.exit_code, kCheckReported);
    EXPECT_EQ(GnuLines(path, run.output), c.output);
  }
}

TEST_F(CheckNotesTest, HintsStandUnderTheErrorsTheyExplain) {
  const std::vector<NoteCase> cases = {
      {"the cron field out of range",
       u"job {\ntask t\ncrontime 30 25 * * *\n}\n",
       {"10: unknow value '30 25 * * *' in line 10", "10: note: the hour field '25' is out of its range 0-23",
        "11: don't present 'time' for job in line 11... job skipped."}},
      {"a cron field not understood",
       u"job {\ntask t\ncrontime 0 2 * * 1-x\nperiod 60\n}\n",
       {"10: unknow value '0 2 * * 1-x' in line 10",
        "10: note: the day of the week field '1-x' is not understood; its range is 0-6"}},
      {"too few cron fields",
       u"job {\ntask t\ncrontime 0 12 * *\nperiod 60\n}\n",
       {"10: unknow value '0 12 * *' in line 10",
        "10: note: only 4 of the five fields are written: minute, hour, day of the month, month, day of the week"}},
      {"a task that is not defined above",
       u"job {\ntask later\nperiod 60\n}\ntask later {\nexit\n}\n",
       {"9: unknow value 'later' in line 9", "9: note: no task of that name above line 9",
        "11: don't present 'task' for job in line 11... job skipped."}},
      {"a missing closing brace",
       u"task s {\nrunapp x\njob {\ntask t\n}\n",
       {"10: unknow parameter 'job' in line 10", "10: note: the task block opened on line 8 has no '}' before this line",
        "11: unknow parameter 'task' in line 11",
        "11: note: the task block opened on line 8 has no '}' before this line"}},
      {"a time limit with a unit",
       u"job {\ntask t\nperiod 60\ntimelimit 2h\n}\n",
       {"11: unknow value '2h' in line 11",
        "11: note: a time limit is a whole number of seconds, 1 or more, written alone; 2 hours would be "
        "'timelimit 7200'"}},
      {"a time limit of seconds written out",
       u"job {\ntask t\nperiod 60\ntimelimit 90 seconds\n}\n",
       {"11: unknow value '90 seconds' in line 11",
        "11: note: a time limit is a whole number of seconds, 1 or more, written alone; 90 seconds would be "
        "'timelimit 90'"}},
      {"no time limit as 0",
       u"job {\ntask t\nperiod 60\ntimelimit 0\n}\n",
       {"11: unknow value '0' in line 11",
        "11: note: a time limit is a whole number of seconds, 1 or more, written alone"}},
      {"text after a closing brace",
       u"task s {\nrunapp x\n} # end\n",
       {"10: unknow parameter '}' in line 10",
        "10: note: a '}' closes its block only alone on its line: with '# end' after it, the task block opened on "
        "line 8 stays open",
        "11: no '}' for task in line 11... task skipped.", "11: note: the task block opened on line 8 has no '}'"}},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Text path = Write(kPrelude + c.text);
    const testing::ProgramRun run = RunProgram(HalvoExecutable(), {u"check", u"--format=gnu", u"-c" + path});
    EXPECT_EQ(run.exit_code, kCheckReported);
    // The whole list is compared, so a note that moved away from its error would fail as surely as
    // one that was missing.
    EXPECT_EQ(GnuLines(path, run.output), c.output);
  }
}

TEST_F(CheckNotesTest, TheLogFormMarksHintsAndWarnings) {
  const Text path = Write(kPrelude + Text(u"job {\ntask t\ncrontime 30 25 * * *\nperiod 10m\n}\n"));
  const testing::ProgramRun run = RunProgram(HalvoExecutable(), {u"check", u"-c" + path});
  EXPECT_EQ(run.exit_code, kCheckReported);
  std::vector<std::string> texts;  // without the time stamps
  std::istringstream in(run.output);
  // The stamp "DD-MM-YYYY HH:MM:SS - " is 10 + 1 + 8 + 3 = 22 characters long and changes with
  // every run. A shorter line is kept whole, because substr throws when its start lies past the
  // end.
  for (std::string line; std::getline(in, line);) texts.push_back(line.size() >= 22 ? line.substr(22) : line);
  // The hint stands inside the read, right after its error; the warning comes after " Readed.",
  // since it is held back until the read has returned. The leading blanks belong to the entries
  // and are compared as well.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       " Reading configuration from '" + Utf16ToUtf8(path) + "'... ",
                       "  unknow value '30 25 * * *' in line 10",
                       "    hint: the hour field '25' is out of its range 0-23",
                       " Readed.",
                       "  warning in line 11: '10m' is read as 10 seconds: the 'm' after the number is ignored; 10 "
                       "minutes would be 'period 600'",
                   }));
}

// The examples that users copy: the files in examples/ and those of the
// manual page, in UTF-16 so that both builds read them.
std::vector<std::pair<std::string, std::string>> ShippedExamples() {
  // Pairs of a name for the failure message and the text itself. The files are listed by hand, so
  // a new one in examples/ is tested once it is added here.
  std::vector<std::pair<std::string, std::string>> examples;
  for (const char* name : {"examples/halvo.conf", "examples/first-minute.conf", "examples/laptop-catchup.conf",
                           "examples/nightly-backup.conf", "examples/weekday-reminder.conf",
                           "examples/weekly-reboot.conf"}) {
    examples.emplace_back(name, testing::ReadBytes(std::filesystem::path(testing::SourcePath(name))));
  }
  // The manual page's EXAMPLES: each .EX block, with roff's escapes undone.
  const std::string page = testing::ReadBytes(std::filesystem::path(testing::SourcePath("docs/halvo.conf.5")));
  // If the section is missing, the loop below does not run and the list holds the six files alone,
  // which the count in TheShippedExamplesGetNoWarning then catches.
  const size_t section = page.find("\n.SH EXAMPLES\n");
  for (size_t at = page.find("\n.EX\n", section); section != std::string::npos && at != std::string::npos;
       at = page.find("\n.EX\n", at + 1)) {
    const size_t end = page.find("\n.EE\n", at);
    // "\n.EX\n" is five characters long, so the text begins at at + 5. The length end - at - 4
    // carries it to just past position end, which keeps the newline that closes the example's last
    // line.
    std::string text = page.substr(at + 5, end - at - 4);
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
      // Two escapes are undone: "\-" becomes "-" and "\e" becomes a backslash, so "C:\etools" in
      // the page reads "C:\tools" here. The extra ++i skips the letter after the backslash; any
      // other backslash is copied as it stands. The bound on i + 1 covers a backslash at the very
      // end.
      if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
        plain += '-';
        ++i;
      } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'e') {
        plain += '\\';
        ++i;
      } else {
        plain += text[i];
      }
    }
    // The byte position tells the blocks of the page apart in a failure message.
    examples.emplace_back("docs/halvo.conf.5 example at byte " + std::to_string(at), plain);
  }
  return examples;
}

TEST_F(CheckNotesTest, TheShippedExamplesGetNoWarning) {
  const auto examples = ShippedExamples();
  // A lower bound, so further examples may be added to the page; fewer than ten means that a block
  // or the whole section was not found.
  ASSERT_GE(examples.size(), 10u) << "six files and the manual page's four";
  for (const auto& [name, bytes] : examples) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(bytes.empty());
    const Text path = Write(Utf8ToUtf16(bytes));
    // Access is narrowed to the owner before the run. Under --strict the password warning counts
    // toward the exit code just as the printer's own warnings do.
    std::filesystem::permissions(std::filesystem::path(path),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const testing::ProgramRun run =
        RunProgram(HalvoExecutable(), {u"check", u"--strict", u"--format=gnu", u"-c" + path});
    EXPECT_EQ(run.exit_code, kCheckClean);
    EXPECT_EQ(run.output, "");
  }
}

// The service reads the same files: its log holds the errors as they
// always were and nothing of the warnings or hints.
TEST(CheckNotesService, TheServiceLogsTheErrorsOnly) {
  const Text text = Text(kPrelude) +
                    u"job {\ntask t\ncrontime 30 25 * * *\nperiod 10m\n}\ntask s {\nif ErrorLevel 1\nrunapp x\n"
                    u"endif\nsleep 5s\nif result = = 1\nexit\nendif\n} # end\n";
  // This read happens in the test's own process, not in the executable, which is why the test does
  // without the fixture. The vectors are compared whole, so one hint or warning in the log would
  // be an extra entry and fail.
  EXPECT_EQ(testing::ReadConfigurationText(text),
            (std::vector<Text>{u"  unknow value '30 25 * * *' in line 10", u"  unknow value 'ErrorLevel 1' in line 14",
                               u"  unexpected 'endif' in line 16", u"  unknow value '5s' in line 17",
                               u"  unknow parameter '}' in line 21", u"  no '}' for task in line 22... task skipped."}));
  // The configuration is global to the process; freeing it keeps this one from reaching a later
  // test.
  FreeConfiguration();
}

}  // namespace
}  // namespace tovrin
