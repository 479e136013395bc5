/*
 * Checks the listing by reading configuration text with the real reader and comparing the complete
 * output, so a change in wording, order or spacing fails here. Each reading fills the global
 * TheConfiguration, which the tests list and which has to be released before the next reading. The
 * reader's messages are compared first: an empty list means the text was accepted as written.
 */
#include "config/config_listing.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/config_testing.h"
#include "config/configuration.h"

namespace tovrin {
namespace {

class ConfigListingTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves the test early, so one test's configuration does not reach the
  // next.
  void TearDown() override { FreeConfiguration(); }
};

// One text that brings in every argument form, both kinds of condition and jobs with different
// times. Names are written in mixed case to show that they are listed in lower case, and one
// password is left empty to show that it is listed just like a real one.
TEST_F(ConfigListingTest, EveryStepFormAndJobField) {
  ASSERT_EQ(testing::ReadConfigurationText(
                u"waitthreads 2\n"
                u"task Main {\n"
                u"logend on\n"
                u"appuser admin\n"
                u"apppassword s3cret\n"
                u"apppassword\n"
                u"runapp \"C:\\Program Files\\x.exe\" /q\n"
                u"runapp\n"
                u"writetolog tab\\u0009bell\\u0007del\\u007f\\nend\n"
                u"if errorlevel != 0\n"
                u"  beep 440,200\n"
                u"else\n"
                u"  setvolume -5\n"
                u"endif\n"
                u"if result <= 3\n"
                u"  ejectdevice E\n"
                u"endif\n"
                u"goto out\n"
                u"closelogfile\n"
                u":out\n"
                u"exit\n"
                u"}\n"
                u"onstarthalvo {\nlogstart off\nsleep 100\n}\n"
                u"job {\ntask main\ncrontime 0 12 * * *\n}\n"
                u"job {\ntask main\ncrontime */20 0-23 1,15 12,1 6,0\nperiod 90\nresumeforrun off\n}\n"
                u"job {\ntask onstarthalvo\nperiod 60\n}\n"),
            std::vector<Text>{});
  EXPECT_EQ(ConfigurationListing(TheConfiguration),
            Text(u"waitthreads 2\n"
                 u"onstart 'onstarthalvo'\n"
                 u"task 0 'main' logstart logend\n"
                 u"  0 appuser \"admin\"\n"
                 u"  1 apppassword (hidden)\n"
                 u"  2 apppassword (hidden)\n"
                 u"  3 runapp \"\\\"C:\\\\Program Files\\\\x.exe\\\" /q\"\n"
                 u"  4 runapp\n"
                 u"  5 writetolog \"tab\\tbell\\x07del\\x7f\\r\\nend\"\n"
                 u"  6 if errorlevel != 0 else 9\n"
                 u"  7 beep 440,200\n"
                 u"  8 jump 10\n"
                 u"  9 setvolume -5\n"
                 u"  10 if result <= 3 else 12\n"
                 u"  11 ejectdevice E\n"
                 u"  12 jump 14\n"
                 u"  13 closelogfile\n"
                 u"  14 jump 65534\n"
                 u"task 1 'onstarthalvo'\n"
                 u"  0 sleep 100\n"
                 u"job 0 task 'main' start none period none cron 0 12 * * * resume on\n"
                 u"job 1 task 'main' start none period 90 cron 0,20,40 * 1,15 1,12 0,6 resume off\n"
                 u"job 2 task 'onstarthalvo' start none period 60 cron none resume on\n"));
}

// The time is written as local, kept as UTC and listed as local again, so the expected text does
// not depend on the machine's time zone. The single-digit parts check the leading zeros.
TEST_F(ConfigListingTest, StartTimeInLocalTime) {
  ASSERT_EQ(testing::ReadConfigurationText(u"task a {\nexit\n}\njob {\ntask a\nstarttime 2031-08-09 07:08:09\n}\n"),
            std::vector<Text>{});
  EXPECT_EQ(ConfigurationListing(TheConfiguration),
            Text(u"waitthreads 0\ntask 0 'a' logstart\n  0 jump 65534\n"
                 u"job 0 task 'a' start 2031-08-09T07:08:09 period none cron none resume on\n"));
}

// The schedule as a status table shows it: short, each part only when the
// job has it.
TEST_F(ConfigListingTest, AShortScheduleForATable) {
  // 90 seconds are no whole number of minutes and stay in seconds, while 120 become 2m. The two
  // starts five seconds apart show that seconds disappear only when they are 0. The last two rows
  // combine parts: "from" replaces "at" after a period, and cron comes before the period.
  const struct {
    const char16_t* times;
    const char16_t* shown;
  } cases[] = {
      {u"period 10", u"every 10s"},
      {u"period 90", u"every 90s"},
      {u"period 120", u"every 2m"},
      {u"period 7200", u"every 2h"},
      {u"period 172800", u"every 2d"},
      {u"crontime 0 3 * * *", u"cron 0 3 * * *"},
      {u"starttime 2031-12-24 18:00:00", u"at 2031-12-24 18:00"},
      {u"starttime 2031-12-24 18:00:05", u"at 2031-12-24 18:00:05"},
      {u"starttime 2031-12-24 18:00:00\nperiod 3600", u"every 1h from 2031-12-24 18:00"},
      {u"crontime 30 2 * * 1\nperiod 60", u"cron 30 2 * * 1 every 1m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.times));
    // The times are put into an otherwise minimal job; a row with two settings brings its own line
    // break.
    ASSERT_EQ(testing::ReadConfigurationText(u"task a {\nexit\n}\njob {\ntask a\n" + Text(c.times) + u"\n}\n"),
              std::vector<Text>{});
    // Stops the test before the table is indexed if the job was not kept.
    ASSERT_EQ(TheConfiguration.JobCount, 1u);
    EXPECT_EQ(Utf16ToUtf8(JobScheduleShort(TheConfiguration.JobTable[0])), Utf16ToUtf8(c.shown));
    // Needed inside the loop: TearDown runs once, after the last case, but each case reads a new
    // configuration.
    FreeConfiguration();
  }
}

// A named job is listed with its name, by which it is known across restarts
// and reloads; one without a name by its task and times alone.
TEST_F(ConfigListingTest, ANamedJobIsListedWithItsName) {
  // Both jobs have the same task and the same period, so the name is the one thing that tells them
  // apart. It is written "Nightly" and listed as "nightly".
  ASSERT_EQ(testing::ReadConfigurationText(u"task a {\nexit\n}\n"
                                           u"job Nightly {\ntask a\nperiod 60\n}\n"
                                           u"job {\ntask a\nperiod 60\n}\n"),
            std::vector<Text>{});
  EXPECT_EQ(ConfigurationListing(TheConfiguration),
            Text(u"waitthreads 0\ntask 0 'a' logstart\n  0 jump 65534\n"
                 u"job 0 'nightly' task 'a' start none period 60 cron none resume on\n"
                 u"job 1 task 'a' start none period 60 cron none resume on\n"));
}

TEST_F(ConfigListingTest, CatchUpPolicyAfterTheResumeFlag) {
  // The third job states the default policy explicitly, to show that it is listed as if it had not
  // been given. Its output limit of 0 does appear, because 0 is a value of its own and not the
  // default.
  ASSERT_EQ(testing::ReadConfigurationText(u"task a {\nexit\n}\n"
                                           u"job {\ntask a\nperiod 60\ncatchup last\n}\n"
                                           u"job {\ntask a\nperiod 60\ncatchup none\nresumeforrun off\n}\n"
                                           u"job {\ntask a\nperiod 60\ncatchup all\noutputlimit 0\n}\n"),
            std::vector<Text>{});
  EXPECT_EQ(ConfigurationListing(TheConfiguration),
            Text(u"waitthreads 0\ntask 0 'a' logstart\n  0 jump 65534\n"
                 u"job 0 task 'a' start none period 60 cron none resume on catchup last\n"
                 u"job 1 task 'a' start none period 60 cron none resume off catchup none\n"
                 u"job 2 task 'a' start none period 60 cron none resume on outputlimit 0\n"));
  // What identifies a job across restarts leaves the policy out.
  EXPECT_EQ(JobScheduleText(TheConfiguration.JobTable[0]), JobScheduleText(TheConfiguration.JobTable[2]));
}

// The last job asks for `overlap parallel`, the default, and so shows nothing but its time limit.
// The second sets a catch-up policy as well, which fixes the order of the two on the line.
TEST_F(ConfigListingTest, OverlapAndTimeLimitOnlyWhenNotTheDefault) {
  ASSERT_EQ(testing::ReadConfigurationText(u"task a {\nexit\n}\n"
                                           u"job {\ntask a\nperiod 60\noverlap skip\ntimelimit 7200\n}\n"
                                           u"job {\ntask a\nperiod 60\ncatchup none\noverlap queue\n}\n"
                                           u"job {\ntask a\nperiod 60\noverlap replace\n}\n"
                                           u"job {\ntask a\nperiod 60\noverlap parallel\ntimelimit 2\n}\n"),
            std::vector<Text>{});
  EXPECT_EQ(ConfigurationListing(TheConfiguration),
            Text(u"waitthreads 0\ntask 0 'a' logstart\n  0 jump 65534\n"
                 u"job 0 task 'a' start none period 60 cron none resume on overlap skip timelimit 7200\n"
                 u"job 1 task 'a' start none period 60 cron none resume on catchup none overlap queue\n"
                 u"job 2 task 'a' start none period 60 cron none resume on overlap replace\n"
                 u"job 3 task 'a' start none period 60 cron none resume on timelimit 2\n"));
}

// Names, 7 and shortcuts are listed as the numbers they were read as; a bad
// name, 8 or an unknown shortcut is a bad value.
TEST_F(ConfigListingTest, CronNamesSundayAndShortcutsAsRead) {
  ASSERT_EQ(testing::ReadConfigurationText(u"task a {\nexit\n}\n"
                                           u"job {\ntask a\ncrontime 0 9 * JAN,jul mon-Fri\n}\n"
                                           u"job {\ntask a\ncrontime 45 23 * jan-dec/3 5-7\n}\n"
                                           u"job {\ntask a\ncrontime @Weekly\n}\n"
                                           u"job {\ntask a\ncrontime @hourly\n}\n"
                                           u"job {\ntask a\ncrontime 0 0 * * mom\n}\n"
                                           u"job {\ntask a\ncrontime 0 0 * * 8\n}\n"
                                           u"job {\ntask a\ncrontime @fortnightly\n}\n"),
            (std::vector<Text>{u"  unknow value '0 0 * * mom' in line 22",
                               u"  don't present 'time' for job in line 23... job skipped.",
                               u"  unknow value '0 0 * * 8' in line 26",
                               u"  don't present 'time' for job in line 27... job skipped.",
                               u"  unknow value '@fortnightly' in line 30",
                               u"  don't present 'time' for job in line 31... job skipped."}));
  // Just the four good jobs remain. Names match in any case: mon-Fri is 1 to 5. The range 5-7
  // wraps to Sunday, which is kept as 0 and therefore listed first, as 0,5,6. Every third month
  // from January gives 1,4,7,10, and @Weekly means midnight on Sunday.
  EXPECT_EQ(ConfigurationListing(TheConfiguration),
            Text(u"waitthreads 0\ntask 0 'a' logstart\n  0 jump 65534\n"
                 u"job 0 task 'a' start none period none cron 0 9 * 1,7 1,2,3,4,5 resume on\n"
                 u"job 1 task 'a' start none period none cron 45 23 * 1,4,7,10 0,5,6 resume on\n"
                 u"job 2 task 'a' start none period none cron 0 0 * * 0 resume on\n"
                 u"job 3 task 'a' start none period none cron 0 * * * * resume on\n"));
}

}  // namespace
}  // namespace tovrin
