/*
 * Checks GnuMessageLine against a table of log texts, each paired with the reader's line number
 * and the exact result or nothing, and then once with a file name outside ASCII.
 */
#include "front/gnu_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tovrin {
namespace {

TEST(GnuMessageLine, NamesTheLineOnlyWhereTheMessageQuotesIt) {
  struct Case {
    const char16_t* message;
    int32_t line;
    // Unset means that the message gives no line at all, unlike the empty message, which still
    // gives "a.conf: ".
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {u"  unknow value 'abc' in line 12", 12, "a.conf:12: unknow value 'abc' in line 12"},
      {u"   'crontime' in line 4 already present... skipped.", 4,
       "a.conf:4: 'crontime' in line 4 already present... skipped."},
      {u"  no '}' for task in line 9... task skipped.", 9, "a.conf:9: no '}' for task in line 9... task skipped."},
      // A quoted word that reads like a line, but not the reader's line.
      {u"  unknow parameter 'in line 1' in line 10", 10, "a.conf:10: unknow parameter 'in line 1' in line 10"},
      {u"  unknow value 'in line 12' in line 1", 1, "a.conf:1: unknow value 'in line 12' in line 1"},
      // Messages that name no line.
      {u" Can't open configuration file", 1, "a.conf: Can't open configuration file"},
      {u" configuration readable by others", 7, "a.conf: configuration readable by others"},
      {u"", 1, "a.conf: "},
      // The lines that frame every read.
      {u" Reading configuration from 'a.conf'... ", 1, std::nullopt},
      {u" Readed.", 30, std::nullopt},
  };
  // The message is printed with a failure because all rows share one expectation.
  for (const Case& c : cases) {
    EXPECT_EQ(GnuMessageLine(u"a.conf", c.message, c.line), c.expected) << Utf16ToUtf8(c.message);
  }
}

TEST(GnuMessageLine, KeepsTheFileNameAsGivenInUtf8) {
  // U+00E2 becomes the bytes C3 A2. The expected literal is split after them because a hex escape
  // takes in every hex digit that follows, and the c of "ches" is one.
  EXPECT_EQ(GnuMessageLine(u"C:\\t\u00E2ches\\halvo.conf", u"  unexpected '}' in line 2", 2),
            "C:\\t\xC3\xA2" "ches\\halvo.conf:2: unexpected '}' in line 2");
}

}  // namespace
}  // namespace tovrin
