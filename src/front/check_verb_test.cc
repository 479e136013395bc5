// `halvo check` run as the real executable: what it prints and its exit code.
#include "front/check_verb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/testing.h"
#include "config/config_testing.h"
#include "front/run_program_testing.h"

namespace tovrin {
namespace {

using testing::HalvoExecutable;
using testing::RunProgram;
using testing::TempDir;

// Runs the executable with the check verb, mostly on small configurations written to a temporary
// folder, and compares its exit code and output with exact text. In the log format messages carry
// a time stamp, so the fixture's Check strips the stamps and splits the output into log entries
// and the listing after them; IsStamp decides where that split falls. Tests of the gnu format call
// RunProgram directly and compare the raw output, which has no stamps. The last test needs no
// process: it calls the option parser itself.
bool IsStamp(const std::string& line) {
  // "DD-MM-YYYY HH:MM:SS - "
  static constexpr char kForm[] = "00-00-0000 00:00:00 - ";
  // Must come first: the loop below indexes 22 characters without looking at the length again.
  if (line.size() < 22) return false;
  for (size_t i = 0; i < 22; ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    // A '0' in the form stands for any digit, and other characters must match exactly. Only the
    // shape is tested, so 99-99-9999 99:99:99 would pass as well.
    if (kForm[i] == '0' ? !digit : line[i] != kForm[i]) return false;
  }
  return true;
}

// The warning about a file without jobs, which the service would stop on.
const std::string kNoTimeLeft = "no job has a time left: the service would log 'No more jobs.' and stop at once";

// One run taken apart. Entries keep the spaces that follow the stamp, since the expected texts
// tell one leading space from two; the listing keeps its line ends.
struct CheckRun {
  int exit_code;
  std::vector<std::string> entries;  // log lines, without their stamps
  std::string listing;               // everything after the log lines
};

class CheckVerbTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test tries to start a program
  // with an empty path.
  void SetUp() override { ASSERT_FALSE(HalvoExecutable().empty()) << "HALVO_EXE names the executable under test"; }

  Text WriteConfig(TextView text, const std::string& name = "halvo.conf") {
    testing::WriteBytes(dir_.path() / name, testing::Utf16LeFileBytes(text));
    return dir_.File(name);
  }

  // Takes the arguments by value because it puts the verb in front of them; callers pass options
  // only. Its split suits the log format: gnu output has no stamps and would land in the listing
  // whole.
  static CheckRun Check(std::vector<Text> arguments) {
    arguments.insert(arguments.begin(), u"check");
    const testing::ProgramRun run = RunProgram(HalvoExecutable(), arguments);
    CheckRun check{run.exit_code, {}, {}};
    size_t at = 0;
    while (at < run.output.size()) {
      const size_t end = run.output.find('\n', at);
      const std::string line = run.output.substr(at, end == std::string::npos ? std::string::npos : end - at);
      // The first line without a stamp ends the log. The position stays at that line's start, so
      // the listing begins with it, and a stamped line further down would stay in the listing.
      if (!IsStamp(line)) break;
      check.entries.push_back(line.substr(22));
      // A last line without a line end moves the position to the output's size, which ends the
      // loop and still lets substr below return an empty listing.
      at = end == std::string::npos ? run.output.size() : end + 1;
    }
    check.listing = run.output.substr(at);
    return check;
  }

  // The space at each end belongs to the entry: the first follows the stamp's own space, the last
  // follows the dots.
  static std::string Reading(const Text& path) { return " Reading configuration from '" + Utf16ToUtf8(path) + "'... "; }

  // GoogleTest builds a new fixture for each test, so files of one test are not seen by another.
  TempDir dir_;
};

TEST_F(CheckVerbTest, CleanFileExitsZero) {
  const Text path = WriteConfig(u"task a {\nexit\n}\njob {\ntask a\nperiod 60\n}\n");
  const CheckRun run = Check({u"-c" + path});
  EXPECT_EQ(run.exit_code, kCheckClean);
  EXPECT_EQ(run.entries, (std::vector<std::string>{Reading(path), " Readed."}));
  EXPECT_EQ(run.listing, "") << "the listing only with --steps";
}

TEST_F(CheckVerbTest, EveryMessageOnItsOwnLineAndExitThree) {
  const Text path = WriteConfig(u"waitthreads 99\ntask \u00E9t\u00E9 {\nsleep 5\n}\n}\n");
  const CheckRun run = Check({u"--conf-file=" + path, u"--steps"});
  EXPECT_EQ(run.exit_code, kCheckReported);
  EXPECT_EQ(run.entries, (std::vector<std::string>{Reading(path), "  unknow value '99' in line 1",
                                                   "  unknow value '5' in line 3", "  unexpected '}' in line 5",
                                                   " Readed.", "  warning: " + kNoTimeLeft}));
  // The refused 99 leaves waitthreads at 0, and the task, whose one statement was refused, does
  // not appear.
  EXPECT_EQ(run.listing, "waitthreads 0\n");
}

// Each says why after the message: a missing file in the system's words, a
// folder in the service's own.
TEST_F(CheckVerbTest, FileThatCannotBeReadExitsThreeAndSaysWhy) {
  const Text missing = dir_.File("missing.conf");
  const CheckRun run = Check({u"-c" + missing, u"--steps"});
  EXPECT_EQ(run.exit_code, kCheckReported);
  // Two entries mean that no ' Readed.' follows a file that could not be opened. The check is
  // fatal because both are indexed below.
  ASSERT_EQ(run.entries.size(), 2u);
  EXPECT_EQ(run.entries[0], Reading(missing));
  const std::string said = " Can't open configuration file: ";
  // Compares the beginning only, as the rest is the system's own wording and may differ between
  // machines.
  EXPECT_EQ(run.entries[1].substr(0, said.size()), said);
  EXPECT_GT(run.entries[1].size(), said.size()) << "a reason follows";
  EXPECT_EQ(run.listing, "") << "nothing was compiled";

  const Text folder = dir_.File("folder.conf");
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::path(folder)));
  const CheckRun of_folder = Check({u"-c" + folder});
  EXPECT_EQ(of_folder.exit_code, kCheckReported);
  EXPECT_EQ(of_folder.entries,
            (std::vector<std::string>{Reading(folder), " Can't open configuration file: a folder, not a file"}));
}

// Notepad's UTF-8, with or without its mark, reads as the UTF-16 file does;
// a file that gives no statement at all says so and fails the check (not
// named nul.conf: on Windows that is the null device, whatever the folder).
TEST_F(CheckVerbTest, Utf8FilesAndAFileThatGivesNoStatement) {
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    // The literal is split after \xA2 because a hex escape takes in all hex digits that follow,
    // and the c of 'che' is one.
    testing::WriteBytes(dir_.path() / "utf8.conf",
                        mark + "task t\xC3\xA2" "che {\r\nexit\r\n}\r\njob {\r\ntask t\xC3\xA2" "che\r\nperiod 60\r\n}\r\n");
    const CheckRun run = Check({u"-c" + dir_.File("utf8.conf"), u"--steps"});
    EXPECT_EQ(run.exit_code, kCheckClean) << "mark: " << mark.size();
    EXPECT_NE(run.listing.find("task 0 't\xC3\xA2" "che' logstart"), std::string::npos) << run.listing;
  }

  // The length is given because a string built from the literal alone would stop at the first zero
  // byte and be empty.
  testing::WriteBytes(dir_.path() / "zeros.conf", std::string("\0\0\0\0", 4));
  const Text path = dir_.File("zeros.conf");
  const CheckRun run = Check({u"-c" + path});
  EXPECT_EQ(run.exit_code, kCheckReported);
  EXPECT_EQ(run.entries, (std::vector<std::string>{Reading(path), "  no statement read: is the file UTF-16LE or UTF-8?",
                                                   " Readed."}));
  const testing::ProgramRun gnu = RunProgram(HalvoExecutable(), {u"check", u"--format=gnu", u"-c" + path});
  EXPECT_EQ(gnu.exit_code, kCheckReported);
  EXPECT_EQ(gnu.output, Utf16ToUtf8(path) + ": no statement read: is the file UTF-16LE or UTF-8?\n");
}

TEST_F(CheckVerbTest, GnuFormatGivesFileLineMessage) {
  // Messages of the reader, of the task compiler and of the end of the file,
  // one of them on a line whose number has more digits than another's.
  const Text path = WriteConfig(
      u"waitthreads 99\ntask t {\nsleep 5\nexit\n}\n}\n\n\n\n\njob {\ntask t\n}\ntask u {\nif errorlevel 1\n}\n"
      u"job {");
  const std::string file = Utf16ToUtf8(path);
  const testing::ProgramRun run = RunProgram(HalvoExecutable(), {u"check", u"--format=gnu", u"-c" + path, u"--steps"});
  EXPECT_EQ(run.exit_code, kCheckReported);
  EXPECT_EQ(run.output, file + ":1: unknow value '99' in line 1\n" +
                            file + ":3: unknow value '5' in line 3\n" +
                            file + ":6: unexpected '}' in line 6\n" +
                            file + ":13: don't present 'time' for job in line 13... job skipped.\n" +
                            file + ":16: don't present 'endif' in line 16... task skipped.\n" +
                            file + ":17: no '}' for job in line 17... job skipped.\n" +
                            file + ": warning: " + kNoTimeLeft + "\n"
                            "waitthreads 0\n"
                            "task 0 't' logstart\n"
                            "  0 jump 65534\n");
}

TEST_F(CheckVerbTest, GnuFormatOfACleanFileAndOfOneThatCannotBeRead) {
  const Text clean = WriteConfig(u"task a {\nexit\n}\njob {\ntask a\nperiod 60\n}\n");
  const testing::ProgramRun quiet = RunProgram(HalvoExecutable(), {u"check", u"--format=gnu", u"-c" + clean});
  EXPECT_EQ(quiet.exit_code, kCheckClean);
  EXPECT_EQ(quiet.output, "") << "a clean file prints nothing";

  const Text missing = dir_.File("missing.conf");
  const testing::ProgramRun run = RunProgram(HalvoExecutable(), {u"check", u"-c" + missing, u"--format=gnu"});
  EXPECT_EQ(run.exit_code, kCheckReported);
  const std::string said = Utf16ToUtf8(missing) + ": Can't open configuration file: ";
  EXPECT_EQ(run.output.substr(0, said.size()), said) << "no line to name";

  // Check can be used here, unlike for gnu, because this format stamps its lines.
  const CheckRun log = Check({u"--format=log", u"-c" + clean});
  EXPECT_EQ(log.exit_code, kCheckClean);
  EXPECT_EQ(log.entries, (std::vector<std::string>{Reading(clean), " Readed."})) << "log is the default's form";
}

TEST_F(CheckVerbTest, StepsListingInUtf8) {
  const Text path = WriteConfig(
      u"waitthreads 3\n"
      u"task \u00C9t\u00E9 {\n"
      u"  logstart off\n  logend on\n"
      u"  runappandwaitforclose \"C:\\Program Files\\tool.exe\" --say \u20AC\n"
      u"  if errorlevel == 0\n    beep 880,100\n  else\n    writetolog failed\\n\n  endif\n"
      u"  apppassword hunter2\n"
      u"}\n"
      u"onstarthalvo {\n  loaddevice d\n  goto done\n  hibernate 1\n  :done\n}\n"
      u"job {\n  task \u00E9t\u00E9\n  crontime 15 6 * * 1-5\n  resumeforrun off\n}\n");
  const CheckRun run = Check({u"--steps", u"-c" + path});
  EXPECT_EQ(run.exit_code, kCheckClean);
  // Jumps name step numbers. When the condition fails, step 1 goes to 4, the else branch; when it
  // holds, step 2 beeps and step 3 jumps over that branch to 5. A label takes no step, so 'goto
  // done' becomes a jump to 3, one past the task's last step. The range 1-5 is written out day by
  // day, texts are escaped, and the password is replaced by a fixed word.
  EXPECT_EQ(run.listing,
            "waitthreads 3\n"
            "onstart 'onstarthalvo'\n"
            "task 0 '\xC3\xA9t\xC3\xA9' logend\n"
            "  0 runappandwaitforclose \"\\\"C:\\\\Program Files\\\\tool.exe\\\" --say \xE2\x82\xAC\"\n"
            "  1 if errorlevel == 0 else 4\n"
            "  2 beep 880,100\n"
            "  3 jump 5\n"
            "  4 writetolog \"failed\\r\\n\"\n"
            "  5 apppassword (hidden)\n"
            "task 1 'onstarthalvo' logstart\n"
            "  0 loaddevice d\n"
            "  1 jump 3\n"
            "  2 hibernate 1\n"
            "job 0 task '\xC3\xA9t\xC3\xA9' start none period none cron 15 6 * * 1,2,3,4,5 resume off\n");
}

TEST_F(CheckVerbTest, BadOptionsExitOne) {
  const Text path = WriteConfig(u"waitthreads 1\n");
  // Short and long spellings count as one option, so -c with --conf-file is a repeat. Option names
  // and format values are matched in their exact case, unlike the verb, and neither a shortened
  // name nor a bare path is accepted.
  const std::vector<std::vector<Text>> cases = {
      {u"--steps", u"--steps"},
      {u"-c" + path, u"-c" + path},
      {u"-c" + path, u"--conf-file=" + path},
      {u"--conf-file"},
      {u"-C" + path},
      {u"--step"},
      {path},
      {u"--format=gnu", u"--format=gnu"},
      {u"--format=GNU"},
      {u"--format="},
      {u"--format"},
  };
  for (const std::vector<Text>& arguments : cases) {
    const CheckRun run = Check(arguments);
    EXPECT_EQ(run.exit_code, kCheckBadOption) << Utf16ToUtf8(arguments[0]);
    // No stamped line at all: the options are refused before any reading is reported.
    EXPECT_TRUE(run.entries.empty());
  }
}

TEST_F(CheckVerbTest, VerbInAnyCaseAndTheDefaultPath) {
  const testing::ProgramRun run = RunProgram(HalvoExecutable(), {u"CHECK"});
  EXPECT_EQ(run.exit_code, kCheckReported);
  // The default lies beside the executable, where the tests put no file.
  const std::string first = run.output.substr(0, run.output.find('\n'));
  // Fatal, because the substr calls below rely on at least 22 characters; with a shorter line the
  // subtraction from size() could wrap around.
  ASSERT_TRUE(IsStamp(first)) << run.output;
  // 22 skips the stamp and 29 is the length of the expected text. The folder between this and the
  // ending depends on where the executable lies, so only the two ends are compared.
  EXPECT_EQ(first.substr(22, 29), " Reading configuration from '");
  EXPECT_EQ(first.substr(first.size() - 10), ".conf'... ");
  EXPECT_NE(run.output.find(" Can't open configuration file: "), std::string::npos);
}

TEST_F(CheckVerbTest, TheExampleConfigurationReadsCleanly) {
  // The copy in UTF-16, which both builds read; kept readable by its owner
  // only, as its passwords ask.
  const std::filesystem::path copy = dir_.path() / "halvo-utf16.conf";
  std::filesystem::copy_file(std::filesystem::path(testing::SourcePath("examples/halvo-utf16.conf")), copy);
  // Replaces the copy's permissions with 0600. With wider ones the Linux build would add its
  // password warning, and the exact list of entries below would no longer match.
  std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const Text path = copy.u16string();
  const CheckRun run = Check({u"-c" + path, u"--steps"});
  EXPECT_EQ(run.exit_code, kCheckClean);
  EXPECT_EQ(run.entries, (std::vector<std::string>{Reading(path), " Readed."}));
  // The leading line end ties the match to the start of a line. Jobs are numbered from 0, so 'job
  // 4' below is the fifth.
  EXPECT_NE(run.listing.find("\nonstart 'onstarthalvo'\n"), std::string::npos) << run.listing;
  EXPECT_NE(run.listing.find("\njob 4 task 'logrotate'"), std::string::npos) << run.listing;
}

TEST_F(CheckVerbTest, HelpPrintsEveryVerbOnStandardOutput) {
  for (const Text& verb : {Text(u"help"), Text(u"--help"), Text(u"HELP")}) {
    const testing::ProgramRun run = RunProgram(HalvoExecutable(), {verb});
    EXPECT_EQ(run.exit_code, 0) << Utf16ToUtf8(verb);
    // Whole lines with indent and line end, so an option added to a verb's usage must be added
    // here too.
    for (const char* line : {
             "  halvo install [-cPATH | --conf-file=PATH] [-lPATH | --log-file=PATH] [-rPATH | --runs-file=PATH]\n",
             "  halvo uninstall | remove\n", "  halvo start\n", "  halvo stop\n", "  halvo restart | hup\n",
             "  halvo srv [-cPATH | --conf-file=PATH] [-lPATH | --log-file=PATH] [-rPATH | --runs-file=PATH]\n",
             "  halvo check [-cPATH | --conf-file=PATH] [--steps] [--next=N] [--wake=YYYY-MM-DDTHH:MM:SS] "
             "[--from=YYYY-MM-DDTHH:MM:SS] [--format=log|gnu] [--strict]\n",
             "  halvo status [-cPATH | --conf-file=PATH] [-rPATH | --runs-file=PATH] [--failed] [--json]\n",
             "  halvo history [-rPATH | --runs-file=PATH] [--task=NAME] [--job=NAME] [--last=N] [--failed] [--json]\n",
             "  halvo help | --help\n"}) {
      EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    }
    EXPECT_EQ(run.output.substr(0, 7), "tovrin ");
  }
}

TEST(CheckOptions, ParsedByTheirTable) {
  CheckOptions options;
  Text bad;
  EXPECT_TRUE(ParseCheckOptions({u"-conf", u"--steps"}, &options, &bad));
  EXPECT_EQ(options.conf_path, Text(u"onf")) << "-c takes the rest of its argument";
  EXPECT_TRUE(options.steps);
  CheckOptions empty;
  // An empty path after the equals sign is accepted by the parser, whereas --conf-file without the
  // sign is a bad option.
  EXPECT_TRUE(ParseCheckOptions({u"--conf-file="}, &empty, &bad));
  EXPECT_EQ(empty.conf_path, Text(u""));
  CheckOptions twice;
  EXPECT_FALSE(ParseCheckOptions({u"-ca", u"-cb"}, &twice, &bad));
  // The repeat is the argument reported, not the first one, which was valid when it was read.
  EXPECT_EQ(bad, u"-cb");
}

}  // namespace
}  // namespace tovrin
