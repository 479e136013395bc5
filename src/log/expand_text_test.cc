/*
 * Runs ExpandText over a table of texts with a fixed clock and a chosen volume, so that each
 * result is one exact string. Each case gets fresh sources, whose recorded pictures show what the
 * expander cut from the braces, apart from what the formatter made of it. Two more tests cover a
 * null status and the result's own storage.
 */
#include "log/expand_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tovrin {
namespace {

// A fixed clock and a volume set by the test; records the pictures asked for.
class FixedSources : public ExpansionSources {
 public:
  size_t FormatDateTime(PictureKind kind, const char16_t* picture, char16_t* out) override {
    pictures.push_back(Text(kind == PictureKind::kDate ? u"D:" : u"T:") + picture);
    return FormatPicture(kind, picture, time, out, kExpansionValueUnits);
  }
  bool ReadVolume(uint32_t& value) override {
    if (!volume) return false;
    value = *volume;
    return true;
  }

  SystemTime time = CalendarTime(2009, 3, 5, 9, 7, 8);
  std::optional<uint32_t> volume;
  std::vector<Text> pictures;
};

TEST(ExpandText, EdgeCases) {
  // 47 is kPictureUnits, the longest picture. After 47 units without a '}' the next character is
  // consumed in its place, so the Z vanishes; with 46, the first '}' closes and the second stays
  // as text.
  const Text x47(47, u'x');
  const Text x46(46, u'x');
  struct Case {
    Text text;
    std::optional<Text> expected;  // nullopt: nothing
    std::vector<Text> pictures = {};
    // Unset means no volume, so %V and %v add nothing. Percent turns from 0 to 1 between 327
    // (32700 + 32767 = 65467, below 65535) and 328 (65567).
    std::optional<uint32_t> volume = std::nullopt;
  } cases[] = {
      {u"no codes at all", u"no codes at all"},
      {u"", std::nullopt},
      {u"%%", u"%"},
      {u"%%e", u"%e"},
      {u"50%", u"50%"},
      {u"%", u"%"},
      {u"100% done", u"100% done"},
      {u"%d %x %E %1 %\t%", u"%d %x %E %1 %\t%"},
      {u"%e/%r", u"1/-3"},
      {u"abcdefgh%eijklm%%nopqrst%r", u"abcdefgh1ijklm%nopqrst-3"},
      {u"\u20ac%e\u20ac", u"\u20ac1\u20ac"},
      {u"at %D{yyyy'-'MM'-'dd} %T{HH':'mm':'ss}!", u"at 2009-03-05 09:07:08!",
       {u"D:yyyy'-'MM'-'dd", u"T:HH':'mm':'ss"}},
      {u"[%D{}]", u"[]", {u"D:"}},
      {u"[%D]x", u"[]x", {u"D:"}},
      {u"[%T{dddd}]", u"[dddd]", {u"T:dddd"}},
      {u"%D{" + x47 + u"Zrest", x47 + u"rest", {u"D:" + x47}},
      {u"%D{" + x47 + u"}rest", x47 + u"rest", {u"D:" + x47}},
      {u"%D{" + x46 + u"}}rest", x46 + u"}rest", {u"D:" + x46}},
      {u"%D{" + x47, x47, {u"D:" + x47}},
      {u"a %D{yyyy %e", u"a 2009 %e", {u"D:yyyy %e"}},  // the picture runs to the end
      {u"a %D{", u"a ", {u"D:"}},
      {u"%V/%v", u"0/0", {}, 0},
      {u"%V/%v", u"327/0", {}, 327},
      {u"%V/%v", u"328/1", {}, 328},
      {u"%V/%v", u"32768/50", {}, 32768},
      {u"%V/%v", u"65535/100", {}, 65535},
      {u"vol %V/%v end", u"vol / end"},
      {u"%V%v", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    FixedSources sources;
    sources.volume = c.volume;
    // 0xFFFFFFFD is shown as -3, because the expander prints the field as signed 32-bit.
    const ExpansionStatus status{1, 0xFFFFFFFD};
    const ExpandedText expanded = ExpandText(&status, c.text, sources);
    // "%V%v" without a volume still gives a text, an empty one, since Append allocates the
    // terminator.
    ASSERT_EQ(static_cast<bool>(expanded), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(expanded.view(), *c.expected);
      EXPECT_EQ(expanded.view().data()[expanded.view().size()], 0) << "zero-ended";
    }
    EXPECT_EQ(sources.pictures, c.pictures);
  }
}

TEST(ExpandText, WithoutStatusErrorlevelAndResultAreZero) {
  FixedSources sources;
  EXPECT_EQ(ExpandText(nullptr, u"%e/%r", sources).view(), u"0/0");
}

TEST(ExpandText, ResultOwnsACopy) {
  FixedSources sources;
  Text text = u"plain";
  const ExpandedText expanded = ExpandText(nullptr, text, sources);
  // A view sharing the source's storage would now read "Plain".
  text[0] = u'P';
  EXPECT_EQ(expanded.view(), u"plain");
  EXPECT_NE(expanded.view().data(), text.data());
}

}  // namespace
}  // namespace tovrin
