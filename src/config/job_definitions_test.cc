// Jobs as they are stored: task, times, cron sets and flags.
#include <gtest/gtest.h>

#include <vector>

#include "base/local_time.h"
#include "config/config_testing.h"
#include "config/configuration.h"

namespace tovrin {
namespace {

using testing::ReadConfigurationText;

constexpr TextView kTasks = u"task a {\nexit\n}\ntask b {\nexit\n}\n";

class JobTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeConfiguration(); }

  // Reads the two tasks and `jobs`, which must log nothing.
  void Read(TextView jobs) {
    EXPECT_EQ(ReadConfigurationText(Text(kTasks) + Text(jobs)), std::vector<Text>{});
  }
  const Job& JobAt(uint32_t i) { return TheConfiguration.JobTable[i]; }
};

FileTime Local(int year, int month, int day, int hour, int minute, int second) {
  FileTime utc = 0;
  EXPECT_TRUE(LocalToUtc(CalendarTime(year, month, day, hour, minute, second), &utc));
  return utc;
}

TEST_F(JobTest, CronJobWithResume) {
  Read(u"job {\ntask b\ncrontime 0,30 7-9 */10 1,12 1-5 trailing text\n}\n");
  ASSERT_EQ(TheConfiguration.JobCount, 1u);
  const Job& job = JobAt(0);
  EXPECT_EQ(job.task, 1);
  EXPECT_EQ(job.flags, ResumeForRun | HasCron);
  EXPECT_EQ(job.start, 0);
  EXPECT_EQ(job.period, 0);
  EXPECT_EQ(job.cron.minutes, (uint64_t{1} << 0) | (uint64_t{1} << 30));
  EXPECT_EQ(job.cron.hours, 0x380u);
  EXPECT_EQ(job.cron.days, (1u << 1) | (1u << 11) | (1u << 21) | (1u << 31));
  EXPECT_EQ(job.cron.months, (1u << 1) | (1u << 12));
  EXPECT_EQ(job.cron.weekdays, 0x3Eu);
}

TEST_F(JobTest, StartTimePeriodAndResume) {
  Read(u"job {\ntask a\nstarttime 2030-06-01 12:00:00\nresumeforrun off\n}\n"
       u"job {\ntask a\nperiod 60\nresumeforrun ON\n}\n"
       u"job {\ntask b\nstarttime 2030/01/05T10.30.00Z\nperiod 4294967295\ntask a\n}\n"
       u"job {\ntask b\nstarttime 2031-01-01 00:00:00\nstarttime 2030-12-24 18:00:00\n}\n");
  ASSERT_EQ(TheConfiguration.JobCount, 4u);
  EXPECT_EQ(JobAt(0).start, Local(2030, 6, 1, 12, 0, 0));
  EXPECT_EQ(JobAt(0).period, 0);
  EXPECT_EQ(JobAt(0).flags, 0u);
  EXPECT_EQ(JobAt(1).start, 0);
  EXPECT_EQ(JobAt(1).period, 600'000'000);
  EXPECT_EQ(JobAt(1).flags, ResumeForRun);
  EXPECT_EQ(JobAt(2).start, Local(2030, 1, 5, 10, 30, 0)) << "any separators, text after 19 ignored";
  EXPECT_EQ(JobAt(2).period, FileTime{4294967295} * 10'000'000);
  EXPECT_EQ(JobAt(2).task, 0) << "a later task statement replaces the earlier";
  EXPECT_EQ(JobAt(3).start, Local(2030, 12, 24, 18, 0, 0)) << "a later starttime replaces the earlier";
}

TEST_F(JobTest, NestedTasksAndSharedTasks) {
  Read(u"job {\ntask a\ntask {\nexit\n}\nperiod 5\n}\n"  // the nested task is stored first, then the job
       u"job {\ntask a\nperiod 5\n}\njob {\ntask a\nperiod 6\n}\n");
  ASSERT_EQ(TheConfiguration.TaskCount, 3u);
  ASSERT_EQ(TheConfiguration.JobCount, 3u);
  EXPECT_EQ(JobAt(0).task, 2) << "the nested task replaces the named one";
  EXPECT_EQ(JobAt(1).task, 0);
  EXPECT_EQ(JobAt(2).task, 0) << "two jobs may name the same task";
}

TEST_F(JobTest, RefusedStartTimeIsNoTime) {
  EXPECT_EQ(ReadConfigurationText(Text(kTasks) + u"job {\ntask a\nstarttime 2030-02-30 10:00:00\n}\n"),
            (std::vector<Text>{u"  unknow value '2030-02-30 10:00:00' in line 9",
                               u"  don't present 'time' for job in line 10... job skipped."}));
  EXPECT_EQ(TheConfiguration.JobCount, 0u);
}

// The catch-up policy, tovrin's own setting: lower-cased, all by default, the
// last statement wins, and anything else is the reader's bad-value line.
TEST_F(JobTest, CatchUpPolicy) {
  Read(u"job {\ntask a\nperiod 60\n}\n"
       u"job {\ntask a\nperiod 60\ncatchup LAST\n}\n"
       u"job {\ntask a\nperiod 60\nCatchUp None\n}\n"
       u"job {\ntask a\nperiod 60\ncatchup none\ncatchup all\n}\n");
  ASSERT_EQ(TheConfiguration.JobCount, 4u);
  EXPECT_EQ(JobAt(0).catchup, CatchUp::kAll);
  EXPECT_EQ(JobAt(1).catchup, CatchUp::kLast);
  EXPECT_EQ(JobAt(2).catchup, CatchUp::kNone);
  EXPECT_EQ(JobAt(3).catchup, CatchUp::kAll);
  FreeConfiguration();

  EXPECT_EQ(ReadConfigurationText(Text(kTasks) +
                                  u"job {\ntask a\nperiod 60\ncatchup lastly\ncatchup\ncatchup last\n}\n"
                                  u"catchup last\ntask c {\ncatchup none\nexit\n}\n"),
            (std::vector<Text>{u"  unknow value 'lastly' in line 10", u"  unknow value '' in line 11",
                               u"  unknow parameter 'catchup' in line 14",
                               u"  unknow parameter 'catchup' in line 16"}));
  ASSERT_EQ(TheConfiguration.JobCount, 1u);
  EXPECT_EQ(JobAt(0).catchup, CatchUp::kLast) << "a refused value leaves the job as it was";
}

// The overlap policy and the time limit, tovrin's own settings: none by
// default, the last statement wins, and a value the reader cannot take as
// written is its bad-value line, leaving the job as it was.
TEST_F(JobTest, OverlapPolicyAndTimeLimit) {
  Read(u"job {\ntask a\nperiod 60\n}\n"
       u"job {\ntask a\nperiod 60\noverlap SKIP\ntimelimit 7200\n}\n"
       u"job {\ntask a\nperiod 60\nOverlap queue\ntimelimit 1\n}\n"
       u"job {\ntask a\nperiod 60\noverlap skip\noverlap replace\ntimelimit 5\ntimelimit 999999999\n}\n"
       u"job {\ntask a\nperiod 60\noverlap replace\noverlap parallel\n}\n");
  ASSERT_EQ(TheConfiguration.JobCount, 5u);
  const struct {
    Overlap overlap;
    uint32_t timelimit;
  } expected[] = {{Overlap::kParallel, 0},
                  {Overlap::kSkip, 7200},
                  {Overlap::kQueue, 1},
                  {Overlap::kReplace, 999999999},
                  {Overlap::kParallel, 0}};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(JobAt(i).overlap, expected[i].overlap) << "job " << i;
    EXPECT_EQ(JobAt(i).timelimit, expected[i].timelimit) << "job " << i;
  }
}

TEST_F(JobTest, RefusedOverlapAndTimeLimitValues) {
  const struct {
    const char16_t* statement;
    const char16_t* value;
  } cases[] = {
      {u"timelimit 0", u"0"},          {u"timelimit -5", u"-5"},     {u"timelimit abc", u"abc"},
      {u"timelimit", u""},             {u"timelimit 2h", u"2h"},     {u"timelimit 0x10", u"0x10"},
      {u"timelimit +5", u"+5"},        {u"timelimit 4294967296", u"4294967296"},
      {u"timelimit 3000000000", u"3000000000"}, {u"timelimit 1000000000", u"1000000000"},
      {u"overlap never", u"never"},    {u"overlap", u""},            {u"overlap skip queue", u"skip queue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.statement));
    EXPECT_EQ(ReadConfigurationText(Text(kTasks) + u"job {\ntask a\nperiod 60\noverlap queue\ntimelimit 9\n" +
                                    c.statement + u"\n}\n"),
              (std::vector<Text>{u"  unknow value '" + Text(c.value) + u"' in line 12"}));
    ASSERT_EQ(TheConfiguration.JobCount, 1u);
    EXPECT_EQ(JobAt(0).overlap, Overlap::kQueue) << "a refused value leaves the job as it was";
    EXPECT_EQ(JobAt(0).timelimit, 9u);
    FreeConfiguration();
  }
  EXPECT_EQ(ReadConfigurationText(Text(kTasks) + u"timelimit 5\noverlap skip\ntask c {\ntimelimit 5\nexit\n}\n"),
            (std::vector<Text>{u"  unknow parameter 'timelimit' in line 7", u"  unknow parameter 'overlap' in line 8",
                               u"  unknow parameter 'timelimit' in line 10"}));
}

// How much of its runs' output a job keeps, tovrin's own setting: 1 MiB by
// default, any count of bytes up to 64 MiB (0: nothing), the last statement
// wins; anything else is the reader's bad-value line and leaves the job as
// it was.
TEST_F(JobTest, OutputLimit) {
  Read(u"job {\ntask a\nperiod 60\n}\n"
       u"job {\ntask a\nperiod 60\noutputlimit 0\n}\n"
       u"job {\ntask a\nperiod 60\nOutputLimit 67108864\n}\n"
       u"job {\ntask a\nperiod 60\noutputlimit 10\noutputlimit 4096\n}\n");
  ASSERT_EQ(TheConfiguration.JobCount, 4u);
  EXPECT_EQ(JobAt(0).output_limit, 1024u * 1024u);
  EXPECT_EQ(JobAt(1).output_limit, 0u);
  EXPECT_EQ(JobAt(2).output_limit, 64u * 1024u * 1024u);
  EXPECT_EQ(JobAt(3).output_limit, 4096u);
  FreeConfiguration();

  EXPECT_EQ(ReadConfigurationText(Text(kTasks) +
                                  u"job {\ntask a\nperiod 60\noutputlimit 2048\noutputlimit -1\noutputlimit 1M\n"
                                  u"outputlimit 67108865\noutputlimit 99999999999999999999999\noutputlimit\n"
                                  u"outputlimit 0x10\n}\n"
                                  u"outputlimit 5\ntask c {\noutputlimit 5\nexit\n}\n"),
            (std::vector<Text>{u"  unknow value '-1' in line 11", u"  unknow value '1M' in line 12",
                               u"  unknow value '67108865' in line 13",
                               u"  unknow value '99999999999999999999999' in line 14",
                               u"  unknow value '' in line 15", u"  unknow value '0x10' in line 16",
                               u"  unknow parameter 'outputlimit' in line 18",
                               u"  unknow parameter 'outputlimit' in line 20"}));
  ASSERT_EQ(TheConfiguration.JobCount, 1u);
  EXPECT_EQ(JobAt(0).output_limit, 2048u);
}

// A job's own name is kept, in lower case and as long as a block name may
// be; a job without one has none, and a job the reader drops gives its name
// back (the sanitizer build finds a name left behind).
TEST_F(JobTest, AJobKeepsItsName) {
  const Text long_name(60, u'n');
  Read(u"job Nightly-Backup {\ntask a\nperiod 60\n}\n"
       u"job {\ntask a\nperiod 60\n}\n"
       u"job " + long_name + u" {\ntask b\nperiod 60\n}\n"
       u"job inline {\ntask {\nexit\n}\nperiod 60\n}\n");
  ASSERT_EQ(TheConfiguration.JobCount, 4u);
  EXPECT_EQ(Text(JobAt(0).name), u"nightly-backup");
  EXPECT_EQ(JobAt(1).name, nullptr);
  EXPECT_EQ(Text(JobAt(2).name), Text(47, u'n'));
  EXPECT_EQ(Text(JobAt(3).name), u"inline");
  FreeConfiguration();

  EXPECT_EQ(ReadConfigurationText(Text(kTasks) + u"job notime {\ntask a\n}\njob open {\ntask a\nperiod 5\n"),
            (std::vector<Text>{u"  don't present 'time' for job in line 9... job skipped.",
                               u"  no '}' for job in line 13... job skipped."}));
  EXPECT_EQ(TheConfiguration.JobCount, 0u);
}

// A job's failure task: its own, the file's default wherever the default
// stands, none, or a task defined after the statement that names it.
TEST_F(JobTest, FailureTasks) {
  Read(u"job {\ntask a\nperiod 60\n}\n"
       u"onfailure B\n"
       u"job {\ntask a\nperiod 60\nonfailure a\n}\n"
       u"job {\ntask a\nperiod 60\nonfailure NONE\n}\n"
       u"job {\ntask b\nperiod 60\nonfailure later\n}\n"
       u"task later {\nexit\n}\n");
  ASSERT_EQ(TheConfiguration.JobCount, 4u);
  const int32_t expected[] = {1, 0, kNoFailureTask, 2};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(JobAt(i).onfailure, expected[i]) << "job " << i;
  FreeConfiguration();

  Read(u"job {\ntask a\nperiod 60\n}\n");
  EXPECT_EQ(JobAt(0).onfailure, kNoFailureTask) << "no default: none";
}

// A name no task has is reported with the line that gave it, after the
// whole file: the job keeps the default. Two in one place are one too many.
TEST_F(JobTest, RefusedFailureTasks) {
  EXPECT_EQ(ReadConfigurationText(Text(kTasks) + u"onfailure missing\n"
                                                 u"job {\ntask a\nperiod 60\nonfailure nosuch\n}\n"
                                                 u"job {\ntask a\nperiod 60\nonfailure\n}\n"),
            (std::vector<Text>{u"  unknow value '' in line 16", u"  unknow value 'missing' in line 7",
                               u"  unknow value 'nosuch' in line 11"}));
  ASSERT_EQ(TheConfiguration.JobCount, 2u);
  EXPECT_EQ(JobAt(0).onfailure, kNoFailureTask);
  FreeConfiguration();

  EXPECT_EQ(ReadConfigurationText(Text(kTasks) + u"onfailure a\nonfailure b\n"
                                                 u"job {\ntask a\nperiod 60\nonfailure none\nonfailure b\n}\n"
                                                 u"job {\ntask a\nperiod 60\nonfailure nosuch\n}\n"
                                                 u"task t {\nonfailure a\n}\n"),
            (std::vector<Text>{u"  onfailure 'b' in line 8 already present... skipped.",
                               u"  onfailure 'b' in line 13 already present... skipped.",
                               u"  unknow parameter 'onfailure' in line 21",
                               u"  unknow value 'nosuch' in line 18"}));
  ASSERT_EQ(TheConfiguration.JobCount, 2u);
  EXPECT_EQ(JobAt(0).onfailure, kNoFailureTask) << "the first statement holds";
  EXPECT_EQ(JobAt(1).onfailure, 0) << "an unknown name leaves the default";
}

}  // namespace
}  // namespace tovrin
