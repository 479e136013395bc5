// UTF-8 in and out of the UTF-16 core: bytes that are not UTF-8 are carried
// as lone surrogates and come out as the same bytes.
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tovrin {
namespace {

TEST(Text, Utf8DecodesAndUndecodableBytesBecomeLoneSurrogates) {
  const struct {
    const char* name;
    std::string bytes;
    Text text;
  } cases[] = {
      {"ASCII", "abc", u"abc"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600"},
      {"a Latin-1 byte", "caf\xE9", u"caf\xDCE9"},
      {"a continuation byte alone", "\x80z", u"\xDC80z"},
      {"a truncated sequence, each byte", "\xF0\x9F\x98", u"\xDCF0\xDC9F\xDC98"},
      {"truncated at the end of a sequence", "\xE2\x82z", u"\xDCE2\xDC82z"},
      {"an overlong form", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"an encoded surrogate", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"bytes that are never UTF-8", "\xFF\xFE\xC1", u"\xDCFF\xDCFE\xDCC1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text) << c.name;
    EXPECT_EQ(Utf16ToUtf8(c.text), c.bytes) << c.name << ": the same bytes come back";
  }
}

TEST(Text, EveryByteStringComesBackUnchanged) {
  // Every pair of bytes, and each after a lead byte that wants more.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      for (const std::string& bytes : {std::string{char(a), char(b)}, std::string{'\xF0', char(a), char(b)}}) {
        ASSERT_EQ(Utf16ToUtf8(Utf8ToUtf16(bytes)), bytes) << a << " " << b;
      }
    }
  }
}

TEST(Text, OtherLoneSurrogatesBecomeTheReplacement) {
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(u"\xDC7F"), "\xEF\xBF\xBD") << "below the byte range";
  EXPECT_EQ(Utf16ToUtf8(u"\xDD00"), "\xEF\xBF\xBD") << "above the byte range";
}

// Digits only, one to nine of them: a sign, a blank or a tenth digit (which
// could wrap 32 bits) makes the text no count.
TEST(Text, ParseDigitsTakesOneToNineDigitsAndNothingElse) {
  const struct {
    std::u16string_view text;
    bool read;
    uint32_t value;
  } cases[] = {
      {u"0", true, 0},          {u"007", true, 7},        {u"999999999", true, 999'999'999},
      {u"", false, 0},          {u"1000000000", false, 0}, {u"-1", false, 0},
      {u"+1", false, 0},        {u" 1", false, 0},         {u"1 ", false, 0},
      {u"1a", false, 0},        {u"\uFF11", false, 0},
  };
  for (const auto& c : cases) {
    uint32_t value = 12345;
    EXPECT_EQ(ParseDigits(c.text, &value), c.read) << Utf16ToUtf8(c.text);
    EXPECT_EQ(value, c.read ? c.value : 12345u) << Utf16ToUtf8(c.text) << ": untouched unless read";
  }
  uint32_t value = 0;
  EXPECT_TRUE(ParseDigits(std::string_view("2026"), &value)) << "bytes as well as units";
  EXPECT_EQ(value, 2026u);
}

}  // namespace
}  // namespace tovrin
