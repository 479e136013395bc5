#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "commands/programs/command_line_split.h"
#include "commands/programs/launcher_testing.h"

namespace tovrin {
namespace {

// The Linux build splits command lines itself; the platform's own splitter
// must read every line of the table the same way.
TEST(SplitCommandLine, AgreesWithThePlatformsSplitter) {
  for (const testing::SplitCase& c : testing::SplitCases()) {
    SCOPED_TRACE(Utf16ToUtf8(c.line));
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(c.line), &count);
    ASSERT_NE(argv, nullptr);
    std::vector<Text> tokens;
    for (int i = 0; i < count; ++i) tokens.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    LocalFree(argv);
    EXPECT_EQ(tokens, c.tokens);
    EXPECT_EQ(SplitCommandLine(c.line), tokens);
  }
}

}  // namespace
}  // namespace tovrin
