#include <windows.h>

#include <gtest/gtest.h>

#include "log/picture_format.h"
#include "log/picture_format_testing.h"

namespace tovrin {
namespace {

// The portable formatter serves the builds without the platform's; both must
// read a picture alike. The names are compared in en-US, the portable
// formatter's language.
TEST(PictureFormat, AgreesWithThePlatformFormatter) {
  const LCID english = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
  int compared = 0;
  for (const testing::PictureCase& c : testing::PictureCases()) {
    if (c.wine_differs) continue;
    SYSTEMTIME time = {c.time.year,   c.time.month,  c.time.day_of_week, c.time.day,
                       c.time.hour,   c.time.minute, c.time.second,      0};
    const wchar_t* picture = reinterpret_cast<const wchar_t*>(c.picture.c_str());
    wchar_t platform[1024];
    const int written = c.kind == PictureKind::kDate
                            ? GetDateFormatW(english, 0, &time, picture, platform, 1024)
                            : GetTimeFormatW(english, 0, &time, picture, platform, 1024);
    ASSERT_GT(written, 0) << testing::Describe(c);
    char16_t portable[1024];
    const size_t length = FormatPicture(c.kind, c.picture, c.time, portable, 1024);
    EXPECT_EQ(Text(portable, length), Text(reinterpret_cast<const char16_t*>(platform), written - 1))
        << testing::Describe(c);
    ++compared;
  }
  EXPECT_GT(compared, 50);
}

}  // namespace
}  // namespace tovrin
