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

TEST(SplitCommandLine, ABlankAtTheStartLeavesTheProgramEmpty) {
  EXPECT_EQ(SplitCommandLine(u" x"), (std::vector<Text>{u"", u"x"}));
  EXPECT_EQ(SplitCommandLine(u""), (std::vector<Text>{u""}));
}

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

TEST(AccountEnvironment, TheAccountsNamesReplaceTheServicesAndTheRestStays) {
  const std::vector<std::string> service = {"PATH=/usr/bin", "HOME=/root", "USERX=1", "LOGNAME=root", "LANG=C"};
  const std::vector<std::string> expected = {"PATH=/usr/bin", "USERX=1",       "LANG=C",
                                             "HOME=/home/al", "USER=al",       "LOGNAME=al",
                                             "SHELL=/bin/sh"};
  EXPECT_EQ(AccountEnvironment(service, {"al", "/home/al", "/bin/sh"}), expected);
}

}  // namespace
}  // namespace tovrin
