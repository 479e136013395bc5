/*
 * Checks the preview lines and the reading of local times against configurations built in memory.
 * The Schedule helper collects tasks and jobs and hands them out as a Configuration, which
 * PreviewSchedule then replays from a fixed instant. Most cases compare whole lines or just their
 * names; the crowded ones count starts per job. The zoned cases run only when the process is
 * really under the zone they need.
 */
#include "sched/schedule_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/local_time.h"
#include "base/testing.h"
#include "config/config_testing.h"
#include "sched/sched_testing.h"

namespace tovrin {
namespace {

using testing::Calendar;
using testing::Cron;
using testing::Utc;
using testing::ZoneScope;

constexpr FileTime kMinute = kTicksPerMinute;

// A configuration built in code: tasks named as given, jobs added in order.
class Schedule {
 public:
  // Keeps the name pointers, not copies, so the strings must outlive this object. The const_cast
  // only fits the field's type; literals are passed here, so nothing may write through it.
  explicit Schedule(std::vector<const char16_t*> task_names) {
    for (const char16_t* name : task_names) {
      Task task;
      task.name = const_cast<char16_t*>(name);
      tasks_.push_back(task);
    }
  }
  // `task` is an index into the names given to the constructor. A cron text sets HasCron as well
  // as the specification; calls can be chained.
  Schedule& Add(int task, FileTime start, FileTime period, const char* cron = nullptr) {
    Job job;
    job.task = task;
    job.start = start;
    job.period = period;
    if (cron != nullptr) {
      job.cron = Cron(cron);
      job.flags |= HasCron;
    }
    jobs_.push_back(job);
    return *this;
  }
  // The table pointers are set anew on each call because Add may move the vectors' storage. The
  // result is good until the next Add.
  const Configuration& config() {
    config_.TaskTable = tasks_.data();
    config_.TaskCount = static_cast<uint32_t>(tasks_.size());
    config_.JobTable = jobs_.data();
    config_.JobCount = static_cast<uint32_t>(jobs_.size());
    return config_;
  }

 private:
  std::vector<Task> tasks_;
  std::vector<Job> jobs_;
  Configuration config_;
};

// The part of each line after the moment: the task names.
std::vector<Text> Names(const std::vector<Text>& lines) {
  std::vector<Text> names;
  // The cut is at the first tab, so a line with several jobs keeps the tabs between their names.
  for (const Text& line : lines) names.push_back(line.substr(line.find(u'\t') + 1));
  return names;
}

TEST(PreviewSchedule, ListsSelectionsInTurnAndStopsWhenNothingIsLeft) {
  const FileTime from = Utc(2025, 6, 2, 10, 0);
  Schedule schedule({u"once", u"tick", u"late"});
  // In minutes after 10:00, "once" is due at 5, "tick" at 10 and 20, and "late" at 25, which gives
  // the four names below. The moment 10:00 itself isn't listed, as the preview looks only past
  // `from`.
  schedule.Add(0, from + 5 * kMinute, 0).Add(1, from, 10 * kMinute).Add(2, from + 25 * kMinute, 0);
  EXPECT_EQ(Names(PreviewSchedule(schedule.config(), 4, from)),
            (std::vector<Text>{u"once", u"tick", u"tick", u"late"}));
  EXPECT_EQ(PreviewSchedule(schedule.config(), 0, from).size(), 0u);

  // Both jobs share one moment and so one line. The next selection is empty and ends the preview,
  // although ten lines were allowed.
  Schedule finite({u"a", u"b"});
  finite.Add(0, from + kMinute, 0).Add(1, from + kMinute, 0);
  EXPECT_EQ(Names(PreviewSchedule(finite.config(), 10, from)), (std::vector<Text>{u"a\tb"}));
}

TEST(PreviewSchedule, FullListDefersTheRestAndLeavesTheConfigurationAsRead) {
  const FileTime at = Utc(2025, 6, 2, 10, 0);
  std::vector<const char16_t*> names = {u"j00", u"j01", u"j02", u"j03", u"j04", u"j05", u"j06",
                                        u"j07", u"j08", u"j09", u"j10", u"j11", u"j12", u"j13",
                                        u"j14", u"j15", u"j16", u"j17", u"j18", u"j19", u"j20",
                                        u"j21", u"j22", u"j23", u"j24"};
  Schedule schedule(names);
  for (int i = 0; i < 25; ++i) schedule.Add(i, at, 0);
  // Starting a minute early keeps the shared moment ahead of the preview. Of the 25 jobs due then,
  // 24 fill the first list and the last gets a line of its own.
  const std::vector<Text> lines = PreviewSchedule(schedule.config(), 5, at - kMinute);
  ASSERT_EQ(lines.size(), 2u);
  Text first;
  for (int i = 0; i < 24; ++i) first += (i == 0 ? u"" : u"\t") + Text(names[i]);
  EXPECT_EQ(Names(lines)[0], first);
  EXPECT_EQ(Names(lines)[1], u"j24");
  // In YYYY-MM-DDTHH:MM:SS the seconds begin at index 17.
  EXPECT_EQ(lines[1].substr(17, 2), u"02");  // two seconds later
  // The job was put off in the preview's own schedule; its start in the table must stay as it was.
  EXPECT_EQ(schedule.config().JobTable[24].start, at);
}

// Jobs due together more often than the list of 24 can serve them at once:
// within the first 20 seconds of the preview every job starts, however many
// there are and whatever their periods.
TEST(PreviewSchedule, EveryJobStartsWithinTwentySeconds) {
  const FileTime from = Utc(2025, 6, 2, 9, 59, 50);
  const FileTime second = kTicksPerSecond;
  struct Group {
    int count;
    int period;  // seconds; 0: the cron time below
  };
  struct Case {
    const char* name;
    std::vector<Group> groups;
  } cases[] = {
      {"24 every second, 2 every other second", {{24, 1}, {2, 2}}},
      {"40 every second", {{40, 1}}},
      {"24 every other second, 1 every fourth", {{24, 2}, {1, 4}}},
      {"30 cron jobs on the same minute", {{30, 0}}},
      {"60 every second, more than two lists", {{60, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Text> names;
    for (const Group& group : c.groups) {
      for (int i = 0; i < group.count; ++i) names.push_back(u"j" + DecimalText(static_cast<int64_t>(names.size())));
    }
    std::vector<const char16_t*> name_texts;
    // Pointers are taken only after the last name was added: growing `names` moves its strings,
    // which would leave earlier c_str() results dangling.
    for (const Text& name : names) name_texts.push_back(name.c_str());
    Schedule schedule(name_texts);
    // Runs on across the groups, so that a job's index is also the index of its name.
    int job = 0;
    for (const Group& group : c.groups) {
      for (int i = 0; i < group.count; ++i, ++job) {
        if (group.period == 0) {
          schedule.Add(job, 0, 0, "* * * * *");
        } else {
          schedule.Add(job, 0, group.period * second);
        }
      }
    }
    std::vector<Text> first_seconds;
    // The twenty moments run from 09:59:50 to 10:00:09, so the minute of the cron jobs falls
    // inside them. They are kept as text because that is how the preview gives them.
    for (int i = 0; i < 20; ++i) first_seconds.push_back(MomentText(from + i * second));
    std::vector<int> starts(names.size(), 0);
    for (const Text& line : PreviewSchedule(schedule.config(), 40, from)) {
      const Text moment = line.substr(0, line.find(u'\t'));
      if (std::find(first_seconds.begin(), first_seconds.end(), moment) == first_seconds.end()) continue;
      // Steps from tab to tab; each name lies between one tab and the next, or the end of the
      // line. Comparing whole names keeps j1 apart from j10.
      for (size_t at = line.find(u'\t'); at != Text::npos; at = line.find(u'\t', at + 1)) {
        const size_t end = line.find(u'\t', at + 1);
        const Text name = line.substr(at + 1, end == Text::npos ? Text::npos : end - at - 1);
        ++starts[std::find(names.begin(), names.end(), name) - names.begin()];
      }
    }
    for (size_t i = 0; i < names.size(); ++i) EXPECT_GE(starts[i], 1) << Utf16ToUtf8(names[i]);
  }
}

// The cron jobs put off are not put off again: 24 on the minute, the other
// 6 two seconds later, as before.
TEST(PreviewSchedule, CronJobsPutOffStartTwoSecondsLate) {
  const FileTime from = Utc(2025, 6, 2, 9, 59, 50);
  std::vector<Text> names;
  for (int i = 0; i < 30; ++i) names.push_back(u"j" + DecimalText(i));
  std::vector<const char16_t*> name_texts;
  for (const Text& name : names) name_texts.push_back(name.c_str());
  Schedule schedule(name_texts);
  for (int i = 0; i < 30; ++i) schedule.Add(i, 0, 0, "* * * * *");
  Text on_time, late;
  // Each name brings its own leading tab, so the two strings can be joined straight onto a
  // moment's text.
  for (int i = 0; i < 30; ++i) (i < 24 ? on_time : late) += u"\t" + names[i];
  // The third line shows that the delay doesn't carry over: at 10:01 the first 24 jobs are listed
  // again.
  EXPECT_EQ(PreviewSchedule(schedule.config(), 3, from),
            (std::vector<Text>{MomentText(Utc(2025, 6, 2, 10, 0)) + on_time,
                               MomentText(Utc(2025, 6, 2, 10, 0, 2)) + late,
                               MomentText(Utc(2025, 6, 2, 10, 1)) + on_time}));
}

TEST(ParseLocalDateTime, ReadsTheLocalTime) {
  FileTime utc;
  // The result is converted back to local time and compared there, so the test needs no particular
  // zone.
  ASSERT_TRUE(ParseLocalDateTime(u"2025-06-02T10:04:05", &utc));
  SystemTime local;
  ASSERT_TRUE(UtcToLocal(utc, &local));
  EXPECT_EQ(local, Calendar(2025, 6, 2, 10, 4, 5));
  // In turn: a wrong separator, a one-digit month, missing seconds, a character left over, a date
  // and an hour that don't exist, an empty text and a non-digit.
  for (const char16_t* bad :
       {u"2025-06-02 10:04:05", u"2025-6-02T10:04:05", u"2025-06-02T10:04", u"2025-06-02T10:04:05Z",
        u"2025-02-29T10:00:00", u"2025-06-02T24:00:00", u"", u"x025-06-02T10:04:05"}) {
    EXPECT_FALSE(ParseLocalDateTime(bad, &utc)) << Utf16ToUtf8(bad);
  }
}

// A macro because `zone` must live until the test ends and GTEST_SKIP has to return from the test
// itself. `name` must be a string literal, as it is joined to the message.
#define USE_ZONE(name)  \
  ZoneScope zone(name); \
  if (!zone.active()) GTEST_SKIP() << "the process's zone is not " name

// The same lines on every build for the same zone and start.
TEST(ZonedBerlinPreview, ListsLocalTimesWithTheirOffsets) {
  USE_ZONE("Europe/Berlin");
  Schedule schedule({u"half", u"daily", u"hourly"});
  schedule.Add(0, 0, 0, "*/30 * * * *")
      .Add(1, 0, 0, "0 3 * * *")
      .Add(2, Utc(2025, 10, 26, 0, 0), 3600 * kTicksPerSecond);
  FileTime from;
  // The clock goes back from 03:00 to 02:00 this night, so 02:00 and 02:30 appear twice, told
  // apart by their offsets. The hourly job counts elapsed time: 00:00, 01:00 and 02:00 UTC are
  // 02:00+02:00, 02:00+01:00 and 03:00+01:00.
  ASSERT_TRUE(ParseLocalDateTime(u"2025-10-26T01:50:00", &from));
  EXPECT_EQ(
      PreviewSchedule(schedule.config(), 6, from),
      (std::vector<Text>{
          u"2025-10-26T02:00:00+02:00\thalf\thourly", u"2025-10-26T02:30:00+02:00\thalf",
          u"2025-10-26T02:00:00+01:00\thalf\thourly", u"2025-10-26T02:30:00+01:00\thalf",
          u"2025-10-26T03:00:00+01:00\thalf\tdaily\thourly", u"2025-10-26T03:30:00+01:00\thalf"}));
  // Here the clock jumps from 02:00 to 03:00, so the first half hour after 01:40 is 03:00, shared
  // with the daily job. The hourly job is absent because it starts only in October.
  ASSERT_TRUE(ParseLocalDateTime(u"2025-03-30T01:40:00", &from));
  EXPECT_EQ(
      PreviewSchedule(schedule.config(), 3, from),
      (std::vector<Text>{u"2025-03-30T03:00:00+02:00\thalf\tdaily",
                         u"2025-03-30T03:30:00+02:00\thalf", u"2025-03-30T04:00:00+02:00\thalf"}));
}

TEST(ZonedSydneyPreview, ListsLocalTimesWithTheirOffsets) {
  USE_ZONE("Australia/Sydney");
  Schedule schedule({u"quarter", u"nightly"});
  schedule.Add(0, 0, 0, "*/15 2 * * *").Add(1, 0, 0, "30 2 * * *");
  FileTime from;
  // The whole hour from 02:00 is skipped. The four quarter-hour times and the nightly 02:30 fall
  // together into one run each at 03:00, and the next run is a day later.
  ASSERT_TRUE(ParseLocalDateTime(u"2025-10-05T01:50:00", &from));
  EXPECT_EQ(PreviewSchedule(schedule.config(), 3, from),
            (std::vector<Text>{u"2025-10-05T03:00:00+11:00\tquarter\tnightly",
                               u"2025-10-06T02:00:00+11:00\tquarter",
                               u"2025-10-06T02:15:00+11:00\tquarter"}));
  // 02:20 is shown twice this night and is read as its first showing, at +11:00. These jobs name a
  // fixed hour, so they don't run again when 02:30 and 02:45 return at +10:00, unlike the
  // half-hourly job in Berlin.
  ASSERT_TRUE(ParseLocalDateTime(u"2025-04-06T02:20:00", &from));
  EXPECT_EQ(
      PreviewSchedule(schedule.config(), 4, from),
      (std::vector<Text>{
          u"2025-04-06T02:30:00+11:00\tquarter\tnightly", u"2025-04-06T02:45:00+11:00\tquarter",
          u"2025-04-07T02:00:00+10:00\tquarter", u"2025-04-07T02:15:00+10:00\tquarter"}));
}

}  // namespace
}  // namespace tovrin
