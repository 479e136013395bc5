#include "log/picture_format.h"

#include <gtest/gtest.h>

#include "base/local_time.h"
#include "log/date_time_format.h"
#include "log/picture_format_testing.h"

namespace tovrin {
namespace {

using testing::PictureCases;

TEST(PictureFormat, FormatsEveryCaseAsDocumented) {
  for (const testing::PictureCase& c : PictureCases()) {
    char16_t out[1024];
    const size_t length = FormatPicture(c.kind, c.picture, c.time, out, 1024);
    EXPECT_EQ(Text(out, length), c.expected) << testing::Describe(c);
    EXPECT_EQ(out[length], 0) << testing::Describe(c);
  }
}

TEST(PictureFormat, TextThatDoesNotFitGivesNothing) {
  const SystemTime time = CalendarTime(2009, 3, 5, 9, 7, 8);
  char16_t out[9];
  EXPECT_EQ(FormatPicture(PictureKind::kDate, u"dddd", time, out, 9), 8u) << "Thursday fits exactly";
  EXPECT_EQ(FormatPicture(PictureKind::kDate, u"dddd!", time, out, 9), 0u);
  EXPECT_EQ(out[0], 0);
}

// The platform's formatter of the current date, whichever it is, shows the
// local date that the log's own timestamps show.
TEST(PictureFormat, CurrentDateIsTheLocalDate) {
  const char16_t picture[] = u"yyyy'-'MM'-'dd";
  // The date is read on both sides of the call: it changes at most once.
  const SystemTime before = CurrentLocalTime();
  char16_t now[32];
  const size_t length = FormatCurrentDateTime(PictureKind::kDate, picture, now, 32);
  const SystemTime after = CurrentLocalTime();
  char16_t earlier[32];
  char16_t later[32];
  FormatPicture(PictureKind::kDate, picture, before, earlier, 32);
  FormatPicture(PictureKind::kDate, picture, after, later, 32);
  EXPECT_TRUE(Text(now, length) == earlier || Text(now, length) == later) << Utf16ToUtf8(Text(now, length));

  char16_t empty[8] = u"x";
  EXPECT_EQ(FormatCurrentDateTime(PictureKind::kTime, u"", empty, 8), 0u) << "an empty picture gives an empty text";
  EXPECT_EQ(empty[0], 0);
}

}  // namespace
}  // namespace tovrin
