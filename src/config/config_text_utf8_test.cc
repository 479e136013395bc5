// A configuration without the UTF-16 byte-order mark and without NUL bytes
// is UTF-8, on Windows as on Linux.
#include <gtest/gtest.h>

#include <vector>

#include "config/config_listing.h"
#include "config/config_testing.h"
#include "config/configuration.h"

namespace tovrin {
namespace {

TEST(ConfigTextUtf8, Utf8FilesWithOrWithoutMark) {
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    EXPECT_EQ(testing::ReadConfigurationBytes(mark + "task \xC3\x89t\xC3\xA9 {\nwritetolog caf\xC3\xA9 \xFF!\n}\n"),
              std::vector<Text>{});
    EXPECT_EQ(ConfigurationListing(TheConfiguration),
              Text(u"waitthreads 0\ntask 0 '\u00E9t\u00E9' logstart\n  0 writetolog \"caf\u00E9 \xDCFF!\"\n"))
        << "a byte that is not UTF-8 is kept";
    FreeConfiguration();
  }
}

// A byte that is not UTF-8 reaches the log (and any command line or path
// made from the text) as the same byte.
TEST(ConfigTextUtf8, BytesThatAreNotUtf8PassUnchanged) {
  EXPECT_EQ(testing::ReadConfigurationBytes("task t {\nwritetolog caf\xE9\nrunapp /opt/\xE9t\xE9 -x\n}\n"),
            std::vector<Text>{});
  ASSERT_EQ(TheConfiguration.TaskCount, 1u);
  const Step* steps = TheConfiguration.TaskTable[0].steps;
  EXPECT_EQ(Utf16ToUtf8(reinterpret_cast<const char16_t*>(steps[0].argument)), "caf\xE9");
  EXPECT_EQ(Utf16ToUtf8(reinterpret_cast<const char16_t*>(steps[1].argument)), "/opt/\xE9t\xE9 -x");
  FreeConfiguration();
}

TEST(ConfigTextUtf8, Utf8LineNumbersInMessages) {
  EXPECT_EQ(testing::ReadConfigurationBytes("\xEF\xBB\xBF\n\xC3\xA9t\xC3\xA9 1\r\n"),
            std::vector<Text>{u"  unknow parameter '\u00E9t\u00E9' in line 2"});
  FreeConfiguration();
}

TEST(ConfigTextUtf8, TheUtf8ExampleReadsCleanly) {
  EXPECT_EQ(testing::ReadConfigurationBytes(testing::ReadBytes(TOVRIN_SOURCE_DIR "/examples/halvo.conf")),
            std::vector<Text>{});
  EXPECT_EQ(TheConfiguration.JobCount, 5u);
  FreeConfiguration();
}

}  // namespace
}  // namespace tovrin
