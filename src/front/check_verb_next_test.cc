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

TEST(CheckVerbNextOptions, CountAndLocalStart) {
  CheckOptions options;
  Text bad;
  ASSERT_TRUE(ParseCheckOptions({u"--next=12", u"--from=2025-06-02T10:04:05"}, &options, &bad));
  EXPECT_EQ(options.next, 12u);
  FileTime from;
  ASSERT_TRUE(ParseLocalDateTime(u"2025-06-02T10:04:05", &from));
  EXPECT_EQ(options.from, from);
  const std::vector<std::vector<Text>> refused = {
      {u"--next="},           {u"--next=x"},
      {u"--next=-1"},         {u"--next=3", u"--next=4"},
      {u"--next=1234567890"}, {u"--from=2025-02-30T00:00:00"},
      {u"--from=2025-06-02"}};
  for (const std::vector<Text>& arguments : refused) {
    CheckOptions refused_options;
    EXPECT_FALSE(ParseCheckOptions(arguments, &refused_options, &bad)) << Utf16ToUtf8(arguments[0]);
  }
}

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
  for (size_t at = run.output.find("\n2025-"); at != std::string::npos;
       at = run.output.find("\n2025-", at + 1)) {
    listing += run.output.substr(at + 1, run.output.find('\n', at + 1) - at);
  }
  EXPECT_EQ(listing,
            "2025-10-26T02:00:00+02:00\thalf\thourly\n"
            "2025-10-26T02:30:00+02:00\thalf\n"
            "2025-10-26T02:00:00+01:00\thalf\thourly\n"
            "2025-10-26T02:30:00+01:00\thalf\n"
            "2025-10-26T03:00:00+01:00\thalf\tdaily\thourly\n"
            "2025-10-26T03:30:00+01:00\thalf\n")
      << run.output;
}

}  // namespace
}  // namespace tovrin
