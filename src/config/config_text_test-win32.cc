// On Windows the configuration is UTF-16LE, with or without the mark; a
// file in another encoding is read as UTF-16 all the same.
#include <gtest/gtest.h>

#include <vector>

#include "config/config_listing.h"
#include "config/config_testing.h"
#include "config/configuration.h"

namespace tovrin {
namespace {

TEST(ConfigTextWin32, Utf16WithoutMark) {
  const std::string bytes = testing::Utf16LeFileBytes(u"waitthreads 5\n").substr(2);
  EXPECT_EQ(testing::ReadConfigurationBytes(bytes), std::vector<Text>{});
  EXPECT_EQ(TheConfiguration.WaitThreads, 5u);
  FreeConfiguration();
}

TEST(ConfigTextWin32, Utf8IsReadAsUtf16) {
  // "wa" "it" ... pair into units that are no keyword: one word, reported.
  const std::vector<Text> messages = testing::ReadConfigurationBytes("waitthreads 5\n");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].substr(0, 20), u"  unknow parameter '");
  EXPECT_EQ(TheConfiguration.WaitThreads, 0u);
  FreeConfiguration();
}

}  // namespace
}  // namespace tovrin
