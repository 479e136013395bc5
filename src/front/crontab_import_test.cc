// `halvo import`: crontab lines, what they become, and that the result
// reads back through the real reader and command-line splitter.
#include "front/crontab_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "commands/programs/command_line_split.h"
#include "config/config_testing.h"
#include "config/configuration.h"
#include "config/keywords.h"

namespace tovrin {
namespace {

// Reads `configuration` with the real reader: what it logged.
std::vector<Text> ReadBack(const std::string& configuration) {
  // An empty result means that the reader accepted the text without a message. The tests call this
  // before they look at TheConfiguration, which then describes the text just read.
  return testing::ReadConfigurationText(Utf8ToUtf16(configuration));
}

// The texts of the steps of `keyword` in task `task`, in order.
std::vector<Text> StepTexts(uint32_t task, int keyword) {
  // Walks the steps of the task in TheConfiguration, so a ReadBack must come first, and `task`
  // must be a valid index into TaskTable.
  std::vector<Text> texts;
  const Task& t = TheConfiguration.TaskTable[task];
  for (uint32_t i = 0; i < t.step_count; ++i) {
    if (t.steps[i].code == static_cast<uint32_t>(keyword)) {
      // The argument is untyped storage, so the cast holds just for keywords whose argument is a
      // text. A null one becomes an empty text, which keeps the number of results equal to the
      // number of matching steps.
      const auto* text = reinterpret_cast<const char16_t*>(t.steps[i].argument);
      texts.emplace_back(text == nullptr ? u"" : text);
    }
  }
  return texts;
}

// Puts each quoted command after a shell and -c, as the importer does, and expects the splitter to
// return it unchanged as the third token. The empty command matters too: it is written as two
// quotes and must still count as a token.
TEST(CrontabImport, QuotingRoundTripsThroughTheSplitter) {
  // The backslash rows cover the three cases of the quoting. Backslashes before an ordinary
  // character stay as they are, one before a quote becomes three (2*1+1), and two at the end
  // become four, so that the closing quote still ends the argument.
  const std::string commands[] = {
      "",
      "true",
      "echo hello world",
      "echo \"quoted\" and 'single'",
      "printf '%s\\n' \"$HOME\" `date` $(id -u)",
      "a\\b\\\\c",                      // backslashes not before a quote
      "ends with a backslash\\",
      "ends with two\\\\",
      "\\\"escaped quote\\\"",
      "\\\\\"two before a quote",
      "\"\"",                           // two quotes, which the splitter reads specially inside quotes
      "tab\there  and  blanks  ",
      "  leading blanks",
      "caf\xC3\xA9 \xE2\x82\xAC",       // UTF-8
      "x=\"a\\\\\" y",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const std::string line = "/bin/sh -c " + QuoteCommandLineArgument(command);
    const std::vector<Text> tokens = SplitCommandLine(Utf8ToUtf16(line));
    // A wrong split must stop the test here, because the checks below index three tokens.
    ASSERT_EQ(tokens.size(), 3u) << line;
    EXPECT_EQ(tokens[0], u"/bin/sh");
    EXPECT_EQ(tokens[1], u"-c");
    EXPECT_EQ(Utf16ToUtf8(tokens[2]), command) << line;
  }
}

// Each command as a crontab line, imported, read by the reader and split:
// the shell gets exactly what cron would give it.
TEST(CrontabImport, TheShellGetsWhatCronGivesIt) {
  // The backslash rows follow CommandOf from left to right. In `100\\%` the first backslash
  // escapes the second, so the % is bare and ends the command. In `100\\\%` the first two form a
  // pair and the third escapes the %, which replaces it, giving `100\\%`. A lone backslash at the
  // end is kept.
  const struct {
    const char* command;  // as written in the crontab
    const char* shell_c;  // the argument after -c, as cron passes it
    bool input;           // an unescaped % gave the rest as standard input
  } cases[] = {
      {"echo hi", "echo hi", false},
      {"echo \"a  b\" 'c' $PATH", "echo \"a  b\" 'c' $PATH", false},
      {"date +\\%Y-\\%m-\\%d", "date +%Y-%m-%d", false},  // \% is a literal %
      {"echo 100\\\\%", "echo 100\\\\", true},  // the second backslash is escaped, not the %
      {"echo 100\\\\\\%", "echo 100\\\\%", false},
      {"a\\b \\\"c\\\" d\\", "a\\b \\\"c\\\" d\\", false},
      {"cat%line one%line two", "cat", true},  // the rest is standard input
      {"tab\tinside", "tab\tinside", false},
      {"trailing blanks  ", "trailing blanks  ", false},
      {"semi; colon # and hash", "semi; colon # and hash", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Five stars are valid time fields, so what differs between the rows is the command alone. The
    // blank after the last star is dropped, while blanks at the end of the command are kept.
    const CrontabImport imported = ImportCrontab(std::string("* * * * * ") + c.command + "\n", CrontabForm::kUser);
    EXPECT_TRUE(imported.problems.empty());
    EXPECT_TRUE(ReadBack(imported.configuration).empty()) << imported.configuration;
    ASSERT_EQ(TheConfiguration.JobCount, 1u) << imported.configuration;
    const std::vector<Text> runs = StepTexts(TheConfiguration.JobTable[0].task, kKwRunAppAndWaitForClose);
    ASSERT_EQ(runs.size(), 1u);
    const std::vector<Text> tokens = SplitCommandLine(runs[0]);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], u"/bin/sh");
    EXPECT_EQ(tokens[1], u"-c");
    EXPECT_EQ(Utf16ToUtf8(tokens[2]), c.shell_c);
    // These words come from the note that Entry writes when a bare % was found. Neither the header
    // nor a command in the table contains them, so finding them shows that the note is there.
    EXPECT_EQ(imported.configuration.find("standard input") != std::string::npos, c.input);
  }
}

TEST(CrontabImport, Entries) {
  const struct {
    const char* line;
    CrontabForm form;
    const char* crontime;  // in the job; "" for none (the on-start task)
    const char* user;      // appuser; "" for none
  } cases[] = {
      {"0 9 * * mon-fri /bin/true", CrontabForm::kUser, "0 9 * * mon-fri", ""},
      {"5 4 * jan,JUL Sun /bin/true", CrontabForm::kUser, "5 4 * jan,JUL Sun", ""},
      {"0 0 * * 7 /bin/true", CrontabForm::kUser, "0 0 * * 7", ""},
      {"0 0 * * 5-7 /bin/true", CrontabForm::kUser, "0 0 * * 5-7", ""},
      {"*/15 * * * * /bin/true", CrontabForm::kUser, "*/15 * * * *", ""},
      {"@daily /bin/true", CrontabForm::kUser, "@daily", ""},
      {"@hourly\t/bin/true", CrontabForm::kUser, "@hourly", ""},
      {"@annually /bin/true", CrontabForm::kUser, "@annually", ""},
      {"  17 *\t* * *   root   cd / && run-parts /etc/cron.hourly", CrontabForm::kSystem, "17 * * * *", "root"},
      {"@weekly nobody /bin/true", CrontabForm::kSystem, "@weekly", "nobody"},
      // cron takes either day field, and the day of month holds every day: every day.
      {"0 0 1-31 * mon /bin/true", CrontabForm::kUser, "0 0 * * *", ""},
      {"0 0 1,15 * mon /bin/true", CrontabForm::kUser, "0 0 1,15 * mon", ""},
      {"0 0 */2 * * /bin/true", CrontabForm::kUser, "0 0 */2 * *", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CrontabImport imported = ImportCrontab(c.line, c.form);
    EXPECT_TRUE(imported.problems.empty());
    const std::string& out = imported.configuration;
    // The indentation and the line break are part of the search, so a crontime with anything after
    // the expected fields does not match.
    EXPECT_NE(out.find(std::string("  crontime ") + c.crontime + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("job cron_1 {\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  resumeforrun off\n  catchup none\n"), std::string::npos) << out;
    // The four blanks tell a statement in the job's task from the header's advice, where a quote
    // stands before the word appuser.
    EXPECT_EQ(out.find("    appuser ") != std::string::npos, *c.user != 0) << out;
    if (*c.user != 0) {
      EXPECT_NE(out.find(std::string("    appuser ") + c.user + "\n"), std::string::npos) << out;
    }
    EXPECT_TRUE(ReadBack(out).empty()) << out;
    ASSERT_EQ(TheConfiguration.JobCount, 1u) << out;
  }
}

TEST(CrontabImport, TheWholeFile) {
  const std::string crontab =
      "# m h dom mon dow command\n"
      "SHELL=/bin/bash\n"
      "PATH = /usr/local/bin:/usr/bin:/bin\n"
      "MAILTO=\"admin@example.org\"\n"
      "CRON_TZ=Europe/Berlin\n"
      "\n"
      "@reboot /usr/local/bin/first\n"
      "0 3 * * * /usr/local/bin/backup --all\r\n"
      "@reboot   echo second > /tmp/second\n"
      "   # an indented comment\n"
      "0 9 * * mom /bin/true\n"
      "0 9 * * 8 /bin/true\n"
      "@fortnightly /bin/true\n"
      "0 9 * *\n"
      "0 9 * * *   \n"
      "0x1e * * * * /bin/true\n"
      "5/10 * * * * /bin/true\n"
      "0 0 */2 * 1 /bin/true\n"
      "GREETING=hello";
  const CrontabImport imported = ImportCrontab(crontab, CrontabForm::kUser);
  const std::string& out = imported.configuration;
  std::vector<int> bad;
  for (const CrontabProblem& problem : imported.problems) bad.push_back(problem.line);
  EXPECT_EQ(bad, (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18})) << out;
  const auto has = [&](const std::string& text) { return out.find(text) != std::string::npos; };
  EXPECT_TRUE(has("# m h dom mon dow command\n"));
  // The leading blanks stay, because a comment line is copied whole.
  EXPECT_TRUE(has("   # an indented comment\n"));
  EXPECT_TRUE(has("# SHELL=/bin/bash\n# The entries below run their command with /bin/bash -c.\n"));
  EXPECT_TRUE(has("# PATH = /usr/local/bin:/usr/bin:/bin\n# tovrin sets no variables"));
  // The quotes around the value remain, since the line is echoed as written and not rebuilt from
  // the unquoted value.
  EXPECT_TRUE(has("# MAILTO=\"admin@example.org\"\n# tovrin sends no mail"));
  EXPECT_TRUE(has("run\n# history (halvo history"));
  EXPECT_TRUE(has("# CRON_TZ=Europe/Berlin\n# tovrin runs every job in the computer's time zone; a job in "
                  "another time\n# zone is not supported yet."));
  // The last line, which has no LF, is handled like the others.
  EXPECT_TRUE(has("# GREETING=hello\n"));
  EXPECT_TRUE(has("runappandwaitforclose /bin/bash -c \"/usr/local/bin/backup --all\"\n"));
  // A refused line is kept as a comment under its reason, so nothing of the crontab is lost.
  EXPECT_TRUE(has("line 11 not imported: bad day-of-week field 'mom'\n# 0 9 * * mom /bin/true\n"));
  EXPECT_TRUE(has("line 12 not imported: bad day-of-week field '8'\n"));
  EXPECT_TRUE(has("line 13 not imported: unknown shortcut '@fortnightly'\n"));
  EXPECT_TRUE(has("line 14 not imported: it has fewer than five time fields\n"));
  EXPECT_TRUE(has("line 15 not imported: no command\n"));
  EXPECT_TRUE(has("line 16 not imported: bad minute field '0x1e'"));
  EXPECT_TRUE(has("line 17 not imported: bad minute field '5/10': a step after a single value"));
  EXPECT_TRUE(has("line 18 not imported: cron takes the days that match both"));
  // The two @reboot entries in one on-start task, in order, at the end.
  const size_t onstart = out.find("onstarthalvo {\n");
  ASSERT_NE(onstart, std::string::npos) << out;
  EXPECT_TRUE(has("# line 7, @reboot: in the on-start task at the end\n"));
  // Searching from the start of the on-start block proves that the command stands in it, not
  // merely somewhere in the text.
  const size_t first = out.find("runappandwaitforclose /bin/bash -c \"/usr/local/bin/first\"", onstart);
  const size_t second = out.find("runappandwaitforclose /bin/bash -c \"echo second > /tmp/second\"", onstart);
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_NE(second, std::string::npos) << out;
  EXPECT_LT(first, second);

  // Refused lines are written as comments, so a crontab with problems still gives a configuration
  // that reads without messages.
  EXPECT_TRUE(ReadBack(out).empty()) << out;
  EXPECT_EQ(TheConfiguration.JobCount, 1u);
  // Slot 0 holds the index of the on-start task and -1 means none, which must not reach StepTexts
  // as an index.
  ASSERT_NE(TheConfiguration.SpecialTaskSlots[0], -1);
  EXPECT_EQ(StepTexts(TheConfiguration.SpecialTaskSlots[0], kKwRunAppAndWaitForClose).size(), 2u);
}

TEST(CrontabImport, TheSystemForm) {
  const CrontabImport imported = ImportCrontab(
      "SHELL=/bin/sh\n"
      "25 6 * * * root test -x /usr/sbin/anacron || run-parts --report /etc/cron.daily\n"
      "@reboot nobody /bin/true\n"
      "0 0 * * * no-such-account-for-tovrin /bin/true\n"
      "0 0 * * *\n"
      "0 0 * * * root\n",
      CrontabForm::kSystem);
  const std::string& out = imported.configuration;
  std::vector<int> bad;
  for (const CrontabProblem& problem : imported.problems) bad.push_back(problem.line);
  EXPECT_EQ(bad, (std::vector<int>{5, 6})) << out;
  EXPECT_NE(out.find("line 5 not imported: no user\n"), std::string::npos) << out;
  EXPECT_NE(out.find("line 6 not imported: no command\n"), std::string::npos) << out;
  EXPECT_NE(out.find("    appuser root\n    runappandwaitforclose /bin/sh -c \"test -x /usr/sbin/anacron || "
                     "run-parts --report /etc/cron.daily\"\n"),
            std::string::npos)
      << out;
  // Statements of the on-start task are indented by two blanks and those of a job's task by four,
  // so this text can match just in the on-start block.
  EXPECT_NE(out.find("  appuser nobody\n  runappandwaitforclose /bin/sh -c \"/bin/true\"\n"), std::string::npos)
      << out;
  // An account that does not exist is no problem of the import: the entry still becomes a job with
  // its appuser statement.
  EXPECT_NE(out.find("    appuser no-such-account-for-tovrin\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("The crontab names no user"), std::string::npos) << out;
  EXPECT_TRUE(ReadBack(out).empty()) << out;
  EXPECT_EQ(TheConfiguration.JobCount, 2u);
}

TEST(CrontabImport, ACommandTooLongForALine) {
  // The shell, -c, the blanks and the two quotes take 13 characters, which leaves 309 for the
  // command and makes the whole value exactly 322. An x needs no escape, so quoting adds nothing
  // more.
  const std::string fits(322 - std::string("/bin/sh -c \"\"").size(), 'x');
  const CrontabImport ok = ImportCrontab("* * * * * " + fits + "\n", CrontabForm::kUser);
  EXPECT_TRUE(ok.problems.empty());
  EXPECT_TRUE(ReadBack(ok.configuration).empty());
  // Reading the value back in full shows that the reader does not cut one of the greatest length.
  EXPECT_EQ(Utf16ToUtf8(StepTexts(TheConfiguration.JobTable[0].task, kKwRunAppAndWaitForClose).at(0)),
            "/bin/sh -c \"" + fits + "\"");
  // One more character makes 323, which is refused and not shortened.
  const CrontabImport too_long = ImportCrontab("* * * * * " + fits + "y\n", CrontabForm::kUser);
  ASSERT_EQ(too_long.problems.size(), 1u);
  EXPECT_NE(too_long.problems[0].reason.find("longer than a configuration line holds"), std::string::npos);
}

}  // namespace
}  // namespace tovrin
