// Start times are converted with the zone's offset on their own date. The
// zone is set for this process only; Windows takes its zone from the
// system, so these cases run on Linux.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "config/config_testing.h"
#include "config/configuration.h"

namespace tovrin {
namespace {

class StartTimeZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = getenv("TZ")) saved_ = tz;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  void TearDown() override {
    FreeConfiguration();
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

constexpr FileTime kUnixEpoch = 116'444'736'000'000'000;
FileTime Utc(time_t seconds) { return kUnixEpoch + seconds * kTicksPerSecond; }

TEST_F(StartTimeZoneTest, EachDateTakesItsOwnOffset) {
  const struct {
    const char16_t* local;
    time_t utc;
  } cases[] = {
      {u"2024-01-15 12:00:00", 1705316400},  // 11:00 UTC, winter time
      {u"2024-07-01 12:00:00", 1719828000},  // 10:00 UTC, summer time
      {u"2024-03-31 02:30:00", 1711846800},  // skipped: the change itself, 01:00 UTC
      {u"2024-10-27 02:30:00", 1729989000},  // shown twice: the first, 00:30 UTC
  };
  for (const auto& c : cases) {
    ASSERT_EQ(testing::ReadConfigurationText(u"task a {\nexit\n}\njob {\ntask a\nstarttime " + Text(c.local) + u"\n}\n"),
              std::vector<Text>{});
    ASSERT_EQ(TheConfiguration.JobCount, 1u);
    EXPECT_EQ(TheConfiguration.JobTable[0].start, Utc(c.utc)) << Utf16ToUtf8(c.local);
    FreeConfiguration();
  }
}

}  // namespace
}  // namespace tovrin
