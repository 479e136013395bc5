/*
 * Checks, on literal inputs, the text work done before a program starts: splitting its command
 * line, listing the paths to try and composing its environment. No process is started and no
 * account looked up. The split cases come from the table that the Windows test also holds against
 * the platform's splitter.
 */
#include "commands/programs/command_line_split.h"

#include <gtest/gtest.h>

#include "commands/programs/account_environment.h"
#include "commands/programs/launcher_testing.h"

namespace tovrin {
namespace {

using testing::SplitCases;

TEST(SplitCommandLine, TokensAsAWindowsProgramSeesThem) {
  for (const testing::SplitCase& c : SplitCases()) {
    SCOPED_TRACE(Utf16ToUtf8(c.line));
    EXPECT_EQ(SplitCommandLine(c.line), c.tokens);
  }
}

// Even an empty line gives one token, and the Linux launcher relies on that when it reads the
// first string as the program.
TEST(SplitCommandLine, ABlankAtTheStartLeavesTheProgramEmpty) {
  EXPECT_EQ(SplitCommandLine(u" x"), (std::vector<Text>{u"", u"x"}));
  EXPECT_EQ(SplitCommandLine(u""), (std::vector<Text>{u""}));
}

// A slash in the program turns the search off; a null path falls back to two fixed folders. An
// empty program gives no candidates, so the launcher's child reports ENOENT.
TEST(ProgramSearchPaths, AlongPathUnlessTheProgramNamesAFolder) {
  struct Case {
    const char* program;
    const char* path;
    std::vector<std::string> expected;
  } cases[] = {
      {"tool", "/usr/local/bin:/usr/bin", {"/usr/local/bin/tool", "/usr/bin/tool"}},
      {"tool", "/a::/b:", {"/a/tool", "tool", "/b/tool", "tool"}},  // empty: the current folder
      {"tool", nullptr, {"/bin/tool", "/usr/bin/tool"}},
      {"./tool", "/a", {"./tool"}},
      {"/opt/x/tool", "/a", {"/opt/x/tool"}},
      {"", "/a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(ProgramSearchPaths(c.program, c.path), c.expected);
  }
}

// USERX stays because whole names are compared, not prefixes. The account's four entries come
// last, in fixed order.
TEST(AccountEnvironment, TheAccountsNamesReplaceTheServicesAndTheRestStays) {
  const std::vector<std::string> service = {"PATH=/usr/bin", "HOME=/root", "USERX=1", "LOGNAME=root", "LANG=C"};
  const std::vector<std::string> expected = {"PATH=/usr/bin", "USERX=1",       "LANG=C",
                                             "HOME=/home/al", "USER=al",       "LOGNAME=al",
                                             "SHELL=/bin/sh"};
  EXPECT_EQ(AccountEnvironment(service, {"al", "/home/al", "/bin/sh"}), expected);
}

// A run's variables take the place of the service's of the same name, and
// only of that name; Windows compares names without case and keeps the
// drive entries that begin with '='.
TEST(SetVariables, ARunsVariablesReplaceTheSameNameOnly) {
  const std::vector<Text> run = {u"HALVO_JOB=backup", u"HALVO_EXIT="};
  std::vector<Text> linux_like = {u"HALVO_JOB=forged", u"halvo_job=other", u"HALVO_JOBS=1", u"PATH=/bin"};
  // Replaced entries are removed and the run's appended, even one with an empty value.
  SetVariables(linux_like, run, false);
  EXPECT_EQ(linux_like,
            (std::vector<Text>{u"halvo_job=other", u"HALVO_JOBS=1", u"PATH=/bin", u"HALVO_JOB=backup", u"HALVO_EXIT="}));
  std::vector<Text> windows_like = {u"=C:=C:\\", u"Halvo_Job=forged", u"Path=C:\\bin"};
  SetVariables(windows_like, run, true);
  EXPECT_EQ(windows_like,
            (std::vector<Text>{u"=C:=C:\\", u"Path=C:\\bin", u"HALVO_JOB=backup", u"HALVO_EXIT="}));
  const std::vector<Text> variables = {u"HALVO_TASK=t\u00e2che"};
  // NOTIFY_SOCKET, the service's channel to systemd, is dropped though no variable replaces it.
  // The literal is split because the c of "che" would otherwise extend the hex escape.
  EXPECT_EQ(ProgramEnvironment({"NOTIFY_SOCKET=/run/systemd/notify", "LANG=C"}, &variables),
            (std::vector<std::string>{"LANG=C", "HALVO_TASK=t\xc3\xa2" "che"}));
}

}  // namespace
}  // namespace tovrin
