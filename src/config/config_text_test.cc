// How the file's bytes become statements: encodings, line ends, byte-order
// marks and the end of the text.
#include "config/config_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/config_listing.h"
#include "config/config_testing.h"
#include "config/configuration.h"

namespace tovrin {
namespace {

using testing::ReadConfigurationBytes;
using testing::Utf16LeFileBytes;

// Lets tests compare two spellings of a file by the listing each compiles into. The tables behind
// it are global, so they have to be freed between reads.
class ConfigTextTest : public ::testing::Test {
 protected:
  // After Compiled the tables are already empty and this call finds nothing to free; it matters
  // for tests that read without Compiled.
  void TearDown() override { FreeConfiguration(); }

  // The listing of what `bytes` compile into; nothing may be reported.
  Text Compiled(const std::string& bytes) {
    EXPECT_EQ(ReadConfigurationBytes(bytes), std::vector<Text>{});
    // The listing is a text of its own, so it outlives the tables freed next.
    const Text listing = ConfigurationListing(TheConfiguration);
    FreeConfiguration();
    return listing;
  }
};

TEST(ConfigTextDecoding, Utf16LeAndUtf8) {
  // The length 11 is given because the literal holds NUL bytes. Ten bytes make the units FEFF,
  // 0074, 00E9, D83D and DE00, the last two being the surrogate pair of U+1F600; the '!' is left
  // over.
  EXPECT_EQ(TextFromUtf16Le(std::string("\xFF\xFEt\0\xE9\0\x3D\xD8\x00\xDE!", 11)),
            Text(u"\uFEFFt\u00E9\U0001F600")) << "the odd last byte is dropped, the mark kept";
  EXPECT_EQ(TextFromUtf8("\xEF\xBB\xBFt\xC3\xA9\xF0\x9F\x98\x80"), Text(u"t\u00E9\U0001F600"));
  // A stray byte becomes DC00 plus its value, so FF gives DCFF; C3 is stray here because no
  // continuation byte follows. The literals are split because a hex escape would otherwise take in
  // the 'b'.
  EXPECT_EQ(TextFromUtf8("a\xFF" "b\xC3"), Text(u"a\xDCFF" u"b\xDCC3")) << "bytes that are not UTF-8 are kept";
  EXPECT_EQ(TextFromUtf8("\xEF\xBB\xBF\xEF\xBB\xBFx"), Text(u"\uFEFFx")) << "only one mark is removed";
}

TEST_F(ConfigTextTest, LineEndsAllReadTheSame) {
  // This text stops at the closing brace while the variants below add a line end, so the end of
  // the text has to finish the last line as well.
  const Text lf = Compiled(Utf16LeFileBytes(u"waitthreads 2\ntask a {\nrunapp x \nif result 1\nendif\n}\njob {\ntask a\nperiod 5\n}"));
  EXPECT_EQ(Compiled(Utf16LeFileBytes(
                u"waitthreads 2\r\ntask a {\r\nrunapp x \r\nif result 1\r\nendif\r\n}\r\njob {\r\ntask a\r\nperiod 5\r\n}\r\n")),
            lf);
  EXPECT_EQ(Compiled(Utf16LeFileBytes(
                u"\t waitthreads\t2\n\n  task a\u00A0{\n runapp\u00A0x\n   if result 1 \t\r\nendif\n}\njob {\ntask a\nperiod 5\n}\n")),
            lf);
  // The `if` is step 1 and goes to 2 when false, one past the last step, because `endif` adds no
  // step. A bare number after `result` compares with >=.
  EXPECT_EQ(lf, Text(u"waitthreads 2\ntask 0 'a' logstart\n  0 runapp \"x\"\n  1 if result >= 1 else 2\n"
                     u"job 0 task 'a' start none period 5 cron none resume on\n"));
}

TEST_F(ConfigTextTest, ByteOrderMarksAreBlanksWhereAStatementBegins) {
  // `exit` is listed as a jump to ExitTarget, 65534; with kMaxTaskSteps at 65534 the highest step
  // index is 65533, so the two cannot be confused.
  EXPECT_EQ(Compiled(Utf16LeFileBytes(u"\uFEFFwaitthreads 2\n\uFEFF \uFEFFtask a {\nexit\n}\n")),
            Text(u"waitthreads 2\ntask 0 'a' logstart\n  0 jump 65534\n"));
}

TEST_F(ConfigTextTest, AZeroUnitEndsTheText) {
  // The zero unit is written as 00 00 like any other, so the second statement is in the file but
  // must not reach the listing.
  EXPECT_EQ(Compiled(Utf16LeFileBytes(Text(u"waitthreads 2\n") + u'\0' + u"waitthreads 3\n")),
            Text(u"waitthreads 2\n"));
}

TEST_F(ConfigTextTest, AnOddLastByteIsDropped) {
  // Utf16LeFileBytes gives an even number of bytes, so the added '7' is half a unit, and the
  // statement ends right after the 2 without a line end.
  EXPECT_EQ(Compiled(Utf16LeFileBytes(u"waitthreads 2") + "7"), Text(u"waitthreads 2\n"));
}

// The last row puts its NUL at index 512, the first position not looked at, so the bytes decode as
// UTF-8 and the NUL becomes a zero unit.
TEST(ConfigTextDecoding, TheEncodingIsToldByMarkOrNulBytes) {
  const struct {
    std::string bytes;
    Text text;
    const char* what;
  } cases[] = {
      {std::string("\xFF\xFEt\0\xE9\0", 6), u"\uFEFFt\u00E9", "UTF-16LE with its mark"},
      {std::string("t\0\xE9\0", 4), u"t\u00E9", "UTF-16LE without a mark: NUL bytes"},
      {"\xEF\xBB\xBFt\xC3\xA9", u"t\u00E9", "UTF-8 with its mark"},
      {"t\xC3\xA9", u"t\u00E9", "UTF-8 without a mark: no NUL byte"},
      {std::string("\xEF\xBB\xBFt\0", 5), Text(u"t") + u'\0', "the UTF-8 mark wins over a NUL byte"},
      {"", u"", "an empty file"},
      {std::string(kEncodingSniffBytes, 'a') + std::string(1, '\0'), Text(kEncodingSniffBytes, u'a') + u'\0',
       "a NUL byte past the bytes looked at"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConfigurationText(c.bytes), c.text) << c.what;
}

TEST_F(ConfigTextTest, Utf16WithoutMark) {
  // Dropping two bytes removes FF FE; the text then begins 77 00, and that NUL byte is what tells
  // it from UTF-8.
  const std::string bytes = Utf16LeFileBytes(u"waitthreads 5\n").substr(2);
  EXPECT_EQ(Compiled(bytes), Text(u"waitthreads 5\n"));
}

// What a file in another encoding (or no text at all) usually gives: one
// message, not a silent empty configuration.
TEST_F(ConfigTextTest, AFileThatGivesNoStatementIsReported) {
  // Four NUL bytes decode as two zero units, which HoldsMoreThanBlanks counts as something
  // although they end the text at once. Files of blanks or comments alone must pass without this
  // message.
  const std::vector<Text> no_statement{u"  no statement read: is the file UTF-16LE or UTF-8?"};
  const struct {
    std::string bytes;
    std::vector<Text> messages;
    const char* what;
  } cases[] = {
      {"", {}, "an empty file"},
      {" \r\n\t\n", {}, "blanks only"},
      {"\xEF\xBB\xBF", {}, "a UTF-8 mark only"},
      {"\xFF\xFE", {}, "a UTF-16 mark only"},
      {"# nothing yet\n", {}, "a comment only"},
      {Utf16LeFileBytes(u"; nothing yet\r\n"), {}, "a UTF-16 comment only"},
      {std::string("\0\0\0\0", 4), no_statement, "NUL bytes"},
      {std::string(60, 'x'), no_statement, "one over-long word"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadConfigurationBytes(c.bytes), c.messages) << c.what;
    FreeConfiguration();
  }
}

TEST(ExampleConfiguration, BothEncodingsHoldTheSameText) {
  const std::string utf8 = testing::ReadBytes(TOVRIN_SOURCE_DIR "/examples/halvo.conf");
  const std::string utf16 = testing::ReadBytes(TOVRIN_SOURCE_DIR "/examples/halvo-utf16.conf");
  ASSERT_FALSE(utf8.empty());
  Text expected = u"\uFEFF";
  for (const char16_t unit : TextFromUtf8(utf8)) {
    // This relies on halvo.conf having bare LF line ends: a CR already there would be doubled and
    // the comparison would fail.
    if (unit == u'\n') expected += u'\r';
    expected += unit;
  }
  EXPECT_TRUE(TextFromUtf16Le(utf16) == expected) << "halvo-utf16.conf is halvo.conf in UTF-16LE with CR LF";
}

// What `halvo import` writes is read back as the same text on each build.
TEST_F(ConfigTextTest, WrittenBytesReadBackAsTheText) {
  // The comment line holds sequences of two, three and four bytes, so the round trip covers a
  // surrogate pair too.
  const std::string text = "# caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\njob cron_1 {\n  crontime @daily\n"
                           "  task {\n    runappandwaitforclose /bin/sh -c \"echo \\\"x\\\"\"\n  }\n}\n";
  Text read = ConfigurationText(ConfigurationBytes(text));
  // Only the Windows ConfigurationBytes adds a mark, and TextFromUtf16Le keeps it, whereas the
  // TextFromUtf8 result compared below has none.
  if (!read.empty() && read[0] == 0xFEFF) read.erase(0, 1);  // a byte-order mark, which the reader skips
  EXPECT_EQ(read, TextFromUtf8(text));
  EXPECT_EQ(Compiled(ConfigurationBytes(text)), Compiled(Utf16LeFileBytes(TextFromUtf8(text))));
}

}  // namespace
}  // namespace tovrin
