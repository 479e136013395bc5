// On Linux a configuration without the UTF-16 byte-order mark is UTF-8.
#include <gtest/gtest.h>

#include <vector>

#include "config/config_listing.h"
#include "config/config_testing.h"
#include "config/configuration.h"

namespace tovrin {
namespace {

TEST(ConfigTextLinux, Utf8FilesWithOrWithoutMark) {
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    // C3 89 is a capital letter; task names are stored in lower case, so the listing has U+00E9 in
    // its place.
    EXPECT_EQ(testing::ReadConfigurationBytes(mark + "task \xC3\x89t\xC3\xA9 {\nwritetolog caf\xC3\xA9 \xFF!\n}\n"),
              std::vector<Text>{});
    EXPECT_EQ(ConfigurationListing(TheConfiguration),
              Text(u"waitthreads 0\ntask 0 '\u00E9t\u00E9' logstart\n  0 writetolog \"caf\u00E9 !\"\n"))
        << "an invalid byte becomes U+FFFD, which a text drops";
    FreeConfiguration();
  }
}

TEST(ConfigTextLinux, Utf8LineNumbersInMessages) {
  EXPECT_EQ(testing::ReadConfigurationBytes("\xEF\xBB\xBF\n\xC3\xA9t\xC3\xA9 1\r\n"),
            std::vector<Text>{u"  unknow parameter '\u00E9t\u00E9' in line 2"});
  FreeConfiguration();
}

TEST(ConfigTextLinux, TheUtf8ExampleReadsCleanly) {
  EXPECT_EQ(testing::ReadConfigurationBytes(testing::ReadBytes(TOVRIN_SOURCE_DIR "/examples/halvo.conf")),
            std::vector<Text>{});
  // An empty message list alone would not prove much, since a file of comments gives one too; the
  // job count shows that statements were compiled.
  EXPECT_EQ(TheConfiguration.JobCount, 5u);
  FreeConfiguration();
}

}  // namespace
}  // namespace tovrin
