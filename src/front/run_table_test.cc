#include "front/run_table.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace {

// A task name or schedule forged into the history must not set the
// terminal's title or colours, nor make rows of its own.
TEST(RunTableTest, ControlCharactersOfCellsAreEscaped) {
  const struct {
    std::string cell;
    std::string shown;
  } cases[] = {
      {"backup", "backup"},
      {"r\xC3\xA9sum\xC3\xA9", "r\xC3\xA9sum\xC3\xA9"},
      {"\x1B]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
      {"del\x7F", "del\\x7f"},
      {"csi\xC2\x9B" "31m", "csi\\u009b31m"},
      {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalSafe(c.cell), c.shown) << c.shown;
    EXPECT_EQ(AlignedTable({{"TASK", "X"}, {c.cell, "x"}}).find_first_of("\x1B\x07\r\x7F"), std::string::npos);
  }
  EXPECT_EQ(AlignedTable({{"A", "B"}, {"x\ny", "z"}}), "A       B\nx\\x0ay  z\n");
}

}  // namespace
}  // namespace tovrin
