// `halvo import` end to end: the real executable imports a crontab, checks
// the result clean, and lists the same due moments over a year as a plain
// reference of cron's matching, minute by minute in local time, in zones
// whose year crosses both daylight-saving changes.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing.h"
#include "base/text.h"
#include "front/run_program_testing.h"
#include "sched/sched_testing.h"

namespace tovrin {
namespace {

// ---- The reference: cron's fields and day rule, read plainly. ----

int NameValue(const std::string& word, int field) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  static const char* const kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  std::string lower;
  for (char c : word) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (field == 3) {
    for (int i = 0; i < 12; ++i) {
      if (lower == kMonths[i]) return i + 1;
    }
  }
  if (field == 4) {
    for (int i = 0; i < 7; ++i) {
      if (lower == kDays[i]) return i;
    }
  }
  return std::stoi(word);
}

struct RefEntry {
  std::set<int> values[5];  // minute, hour, day of month, month, day of week (0-6)
  bool dom_star = false;
  bool dow_star = false;
  std::string task;
};

RefEntry RefParse(std::string spec) {
  static const std::map<std::string, std::string> kShortcuts = {
      {"@yearly", "0 0 1 1 *"}, {"@annually", "0 0 1 1 *"}, {"@monthly", "0 0 1 * *"},
      {"@weekly", "0 0 * * 0"}, {"@daily", "0 0 * * *"},    {"@midnight", "0 0 * * *"},
      {"@hourly", "0 * * * *"}};
  if (kShortcuts.count(spec)) spec = kShortcuts.at(spec);
  static const int kLow[5] = {0, 0, 1, 1, 0};
  static const int kHigh[5] = {59, 23, 31, 12, 7};
  RefEntry entry;
  std::istringstream in(spec);
  for (int f = 0; f < 5; ++f) {
    std::string field;
    in >> field;
    if (f == 2) entry.dom_star = field[0] == '*';
    if (f == 4) entry.dow_star = field[0] == '*';
    std::istringstream list(field);
    std::string element;
    while (std::getline(list, element, ',')) {
      int step = 1;
      const size_t slash = element.find('/');
      if (slash != std::string::npos) {
        step = std::stoi(element.substr(slash + 1));
        element = element.substr(0, slash);
      }
      int first;
      int last;
      if (element == "*") {
        first = kLow[f];
        last = f == 4 ? 6 : kHigh[f];
      } else if (element.find('-') != std::string::npos) {
        first = NameValue(element.substr(0, element.find('-')), f);
        last = NameValue(element.substr(element.find('-') + 1), f);
      } else {
        first = last = NameValue(element, f);
      }
      for (int v = first; v <= last; v += step) entry.values[f].insert(f == 4 && v == 7 ? 0 : v);
    }
  }
  return entry;
}

// cron: with a day field written beginning with '*', a day must match both
// fields, otherwise either.
bool RefMatches(const RefEntry& e, const tm& t) {
  if (!e.values[0].count(t.tm_min) || !e.values[1].count(t.tm_hour) || !e.values[3].count(t.tm_mon + 1)) {
    return false;
  }
  const bool dom = e.values[2].count(t.tm_mday) != 0;
  const bool dow = e.values[4].count(t.tm_wday) != 0;
  return e.dom_star || e.dow_star ? dom && dow : dom || dow;
}

// A wall-clock minute as a number, to tell skipped and repeated ones.
int64_t WallMinute(const tm& t) { return (static_cast<int64_t>(timegm(const_cast<tm*>(&t))) / 60); }

// The due moments (UTC seconds) of the entries after `from` up to `until`,
// each with the tasks due then. Around an offset change: wall minutes that
// the clock skips are due once at the first minute after the change; wall
// minutes it shows twice are due again only for a job whose hours field
// holds every hour.
std::map<int64_t, std::vector<std::string>> RefDue(const std::vector<RefEntry>& entries, int64_t from,
                                                   int64_t until) {
  std::map<int64_t, std::vector<std::string>> due;
  tm previous;
  time_t start = static_cast<time_t>(from - from % 60);
  localtime_r(&start, &previous);
  int64_t highest = WallMinute(previous);
  for (int64_t t = from - from % 60 + 60; t <= until; t += 60) {
    const time_t now = static_cast<time_t>(t);
    tm local;
    localtime_r(&now, &local);
    const int64_t wall = WallMinute(local);
    for (const RefEntry& e : entries) {
      bool is_due = false;
      if (wall > highest + 1) {
        for (int64_t w = highest + 1; w <= wall && !is_due; ++w) {
          const time_t as_utc = static_cast<time_t>(w * 60);
          tm skipped;
          gmtime_r(&as_utc, &skipped);
          is_due = RefMatches(e, skipped);
        }
      } else if (wall <= highest) {
        is_due = e.values[1].size() == 24 && RefMatches(e, local);
      } else {
        is_due = RefMatches(e, local);
      }
      if (is_due) due[t].push_back(e.task);
    }
    if (wall > highest) highest = wall;
  }
  return due;
}

// "2026-03-29T03:00:00+02:00" as UTC seconds.
int64_t MomentSeconds(const std::string& text) {
  tm t{};
  t.tm_year = std::stoi(text.substr(0, 4)) - 1900;
  t.tm_mon = std::stoi(text.substr(5, 2)) - 1;
  t.tm_mday = std::stoi(text.substr(8, 2));
  t.tm_hour = std::stoi(text.substr(11, 2));
  t.tm_min = std::stoi(text.substr(14, 2));
  t.tm_sec = std::stoi(text.substr(17, 2));
  const int offset = (std::stoi(text.substr(20, 2)) * 60 + std::stoi(text.substr(23, 2))) * 60;
  return static_cast<int64_t>(timegm(&t)) - (text[19] == '-' ? -offset : offset);
}

TEST(CrontabImportLinux, NextTimesMatchCronOverAYearWithBothChanges) {
  ASSERT_FALSE(testing::HalvoExecutable().empty()) << "HALVO_EXE names the executable under test";
  // Entry schedules, one a line; the line number names the job.
  const std::vector<std::string> schedules = {
      "30 2 * * *",            // in the skipped hour in spring, the repeated one in autumn
      "*/20 * * mar,oct sun",  // every hour, through both changes in Europe
      "*/30 * * Apr,OCT 7",    // the same in Australia, 7 for Sunday
      "15 2 * * 0",
      "0 9 * * mon-fri",
      "45 23 * jan-dec/3 5-7",
      "0 12 1,15 * wed",       // either day field
      "0 6 1-31 * mon",        // either, and one holds every day
      "0 0 */2 * *",           // both: one begins with '*'
      "0 7 1 * *",
      "@daily",
      "@hourly",
      "@weekly",
      "@monthly",
      "@yearly",
      "0 0 29 feb *",
  };
  for (const char* zone : {"Europe/Berlin", "Australia/Sydney", "America/New_York"}) {
    SCOPED_TRACE(zone);
    testing::ZoneScope scope(zone);
    ASSERT_TRUE(scope.active());
    testing::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    std::string crontab = "SHELL=/bin/sh\n";
    std::vector<RefEntry> entries;
    for (size_t i = 0; i < schedules.size(); ++i) {
      crontab += schedules[i] + " /bin/true\n";
      entries.push_back(RefParse(schedules[i]));
      entries.back().task = "cron_" + std::to_string(i + 2);
    }
    testing::WriteBytes(folder + "crontab", crontab);
    const testing::ProgramRun imported =
        testing::RunProgram(testing::HalvoExecutable(), {u"import", Utf8ToUtf16(folder + "crontab")});
    ASSERT_EQ(imported.exit_code, 0) << imported.output;
    testing::WriteBytes(folder + "halvo.conf", imported.output);

    const testing::ProgramRun clean =
        testing::RunProgram(testing::HalvoExecutable(), {u"check", Utf8ToUtf16("-c" + folder + "halvo.conf"),
                                                         u"--format=gnu"});
    EXPECT_EQ(clean.exit_code, 0) << clean.output << imported.output;
    EXPECT_EQ(clean.output, "") << imported.output;

    tm start{};
    start.tm_year = 2026 - 1900;
    start.tm_mon = 0;
    start.tm_mday = 1;
    start.tm_isdst = -1;
    const int64_t from = mktime(&start);
    const int64_t until = from + 366 * 86400;
    const std::map<int64_t, std::vector<std::string>> expected = RefDue(entries, from, until);

    const testing::ProgramRun next = testing::RunProgram(
        testing::HalvoExecutable(), {u"check", Utf8ToUtf16("-c" + folder + "halvo.conf"),
                                     Utf8ToUtf16("--next=" + std::to_string(expected.size())),
                                     u"--from=2026-01-01T00:00:00"});
    ASSERT_EQ(next.exit_code, 0) << next.output;
    std::map<int64_t, std::vector<std::string>> got;
    std::istringstream lines(next.output);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.size() < 26 || line[4] != '-' || line[10] != 'T') continue;
      std::vector<std::string> tasks;
      std::istringstream fields(line.substr(26));
      std::string task;
      while (std::getline(fields, task, '\t')) {
        if (!task.empty()) tasks.push_back(task);
      }
      got[MomentSeconds(line.substr(0, 25))] = tasks;
    }
    EXPECT_EQ(got.size(), expected.size());
    int shown = 0;
    for (const auto& [moment, tasks] : expected) {
      const auto it = got.find(moment);
      const time_t when = static_cast<time_t>(moment);
      char text[64];
      tm local;
      localtime_r(&when, &local);
      strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
      if (it == got.end()) {
        if (shown++ < 10) ADD_FAILURE() << "missing " << text << " " << tasks[0];
        continue;
      }
      std::multiset<std::string> want(tasks.begin(), tasks.end());
      std::multiset<std::string> have(it->second.begin(), it->second.end());
      if (want != have && shown++ < 10) ADD_FAILURE() << "other tasks at " << text;
    }
    for (const auto& [moment, tasks] : got) {
      if (!expected.count(moment) && shown++ < 10) {
        ADD_FAILURE() << "extra moment " << moment << " " << tasks.at(0);
      }
    }
  }
}

}  // namespace
}  // namespace tovrin
