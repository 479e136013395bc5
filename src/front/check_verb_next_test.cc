// The check verb's schedule listing: its options, and the real executable
// listing what the service would select.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing.h"
#include "config/config_testing.h"
#include "front/check_verb.h"
#include "front/run_program_testing.h"
#include "sched/schedule_preview.h"
#include "sched/sched_testing.h"

namespace tovrin {
namespace {

using testing::ZoneScope;

// ParseCheckOptions runs here in the test's own process. An option whose field is already set is
// refused, so separate argument lists go into separate CheckOptions objects; a shared one could
// fail for the wrong reason.
TEST(CheckVerbNextOptions, CountAndLocalStart) {
  CheckOptions options;
  Text bad;
  ASSERT_TRUE(ParseCheckOptions({u"--next=12", u"--from=2025-06-02T10:04:05"}, &options, &bad));
  EXPECT_EQ(options.next, 12u);
  FileTime from;
  ASSERT_TRUE(ParseLocalDateTime(u"2025-06-02T10:04:05", &from));
  EXPECT_EQ(options.from, from);
  CheckOptions wake_options;
  ASSERT_TRUE(ParseCheckOptions({u"--wake=2025-06-02T10:04:05"}, &wake_options, &bad));
  EXPECT_EQ(wake_options.wake, from);
  // The reasons in order: no digits, a letter, a sign, a repeat, too large a number, a day that
  // February lacks, a date without its time, hour 25, and a repeat again. 1234567890 would fit a
  // uint32_t, so the tighter bound is ParseDigits' own.
  const std::vector<std::vector<Text>> refused = {
      {u"--next="},           {u"--next=x"},
      {u"--next=-1"},         {u"--next=3", u"--next=4"},
      {u"--next=1234567890"}, {u"--from=2025-02-30T00:00:00"},
      {u"--from=2025-06-02"},  {u"--wake=2025-06-02T25:00:00"},
      {u"--wake=2025-06-02T10:00:00", u"--wake=2025-06-02T11:00:00"}};
  for (const std::vector<Text>& arguments : refused) {
    CheckOptions refused_options;
    EXPECT_FALSE(ParseCheckOptions(arguments, &refused_options, &bad)) << Utf16ToUtf8(arguments[0]);
  }
}

// A macro and not a function: the ZoneScope has to live until the test ends, and GTEST_SKIP has to
// return from the test body itself. The name must be a string literal, because it is joined to the
// skip message at compile time.
#define USE_ZONE(name)  \
  ZoneScope zone(name); \
  if (!zone.active()) GTEST_SKIP() << "the process's zone is not " name

// The real executable: `halvo check --next` reads a file and lists what the
// service would select, the same lines on both builds.
TEST(ZonedBerlinCheck, NextListsTheSelectedMoments) {
  USE_ZONE("Europe/Berlin");
  const Text halvo = testing::HalvoExecutable();
  ASSERT_FALSE(halvo.empty()) << "HALVO_EXE names the executable under test";
  testing::TempDir dir;
  testing::WriteBytes(
      dir.path() / "next.conf",
      testing::Utf16LeFileBytes(u"task half {\nbeep 440,10\n}\n"
                                u"task daily {\nbeep 440,10\n}\n"
                                u"task hourly {\nbeep 440,10\n}\n"
                                u"job {\ntask half\ncrontime */30 * * * *\n}\n"
                                u"job {\ntask daily\ncrontime 0 3 * * *\n}\n"
                                u"job {\ntask hourly\nstarttime 2025-10-26 01:00:00\n"
                                u"period 3600\n}\n"));
  const testing::ProgramRun run = testing::RunProgram(
      halvo, {u"check", u"-c" + dir.File("next.conf"), u"--next=6", u"--from=2025-10-26T01:50:00"});
  EXPECT_EQ(run.exit_code, kCheckClean) << run.output;
  std::string listing;
  // The log's lines begin with a stamp in the order DD-MM-YYYY, so a line that starts with "2025-"
  // belongs to the listing. The match begins at the newline before the line; the copy starts one
  // past it and takes the line's own newline along.
  for (size_t at = run.output.find("\n2025-"); at != std::string::npos;
       at = run.output.find("\n2025-", at + 1)) {
    listing += run.output.substr(at + 1, run.output.find('\n', at + 1) - at);
  }
  // Berlin's clocks go back from 03:00 to 02:00 in this night, so 02:00 and 02:30 appear twice,
  // told apart by their offsets. The hourly job counts 3600 elapsed seconds from 01:00+02:00 and
  // falls on both 02:00s; the daily one comes once, at 03:00+01:00.
  EXPECT_EQ(listing,
            "2025-10-26T02:00:00+02:00\thalf\thourly\n"
            "2025-10-26T02:30:00+02:00\thalf\n"
            "2025-10-26T02:00:00+01:00\thalf\thourly\n"
            "2025-10-26T02:30:00+01:00\thalf\n"
            "2025-10-26T03:00:00+01:00\thalf\tdaily\thourly\n"
            "2025-10-26T03:30:00+01:00\thalf\n")
      << run.output;
}

// The real executable: `halvo check --wake` shows, job by job, what the
// service starts when its timer fires at the wake-up after a night's sleep
// that began after the due moment at --from.
TEST(ZonedBerlinCheck, WakeListsWhatEachPolicyStarts) {
  USE_ZONE("Europe/Berlin");
  const Text halvo = testing::HalvoExecutable();
  ASSERT_FALSE(halvo.empty()) << "HALVO_EXE names the executable under test";
  testing::TempDir dir;
  testing::WriteBytes(
      dir.path() / "wake.conf",
      testing::Utf16LeFileBytes(u"task quarter {\nbeep 440,10\n}\n"
                                u"task backup {\nbeep 440,10\n}\n"
                                u"task report {\nbeep 440,10\n}\n"
                                u"job {\ntask quarter\ncrontime */15 * * * *\n}\n"
                                u"job {\ntask backup\ncrontime 0 3 * * *\ncatchup last\n}\n"
                                u"job {\ntask report\ncrontime 0 * * * *\ncatchup none\n}\n"));
  const testing::ProgramRun run =
      testing::RunProgram(halvo, {u"check", u"-c" + dir.File("wake.conf"), u"--from=2025-06-02T22:00:00",
                                  u"--wake=2025-06-03T07:05:00"});
  EXPECT_EQ(run.exit_code, kCheckClean) << run.output;
  const size_t listing = run.output.find("\njob 1 'quarter'");
  ASSERT_NE(listing, std::string::npos) << run.output;
  // The moment at --from itself is not counted: from 22:15 to 07:00 there are 35 steps of 15
  // minutes, hence 36 moments, and the full hours from 23:00 to 07:00 make 9. The job without a
  // catchup line is listed as "all". The comparison runs to the end of the output, so nothing may
  // follow the "then" line.
  EXPECT_EQ(run.output.substr(listing + 1),
            "job 1 'quarter' catchup all: 36 passed, 36 runs 2025-06-02T22:15:00+02:00 .. "
            "2025-06-03T07:00:00+02:00\n"
            "job 2 'backup' catchup last: 1 passed, 1 run 2025-06-03T03:00:00+02:00\n"
            "job 3 'report' catchup none: 9 passed, no run\n"
            "then 2025-06-03T07:15:00+02:00\tquarter\n");
}

}  // namespace
}  // namespace tovrin
