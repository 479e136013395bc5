/*
 * Pins down the exact command line a service is registered with, the usage text, and the systemd
 * unit built around such a line. The command line is put together from the globals ConfPath,
 * LogPath and RunsPath, so the tests set those and then compare the whole string.
 */
#include "front/service_install.h"

#include <gtest/gtest.h>

#include "base/absolute_path.h"
#include "base/paths.h"
#include "front/systemd_unit.h"

namespace tovrin {
namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  // The paths are globals that outlive a test: one left set would add its option to the next
  // test's command line.
  void TearDown() override {
    ConfPath.reset();
    LogPath.reset();
    RunsPath.reset();
  }
};

TEST_F(CommandLineTest, QuotesTheExecutableThenConfigurationBeforeLog) {
  EXPECT_EQ(BuildServiceCommandLine(u"C:\\Tools\\halvo.exe"), Text(u"\"C:\\Tools\\halvo.exe\" srv"));
  LogPath = u"D:\\logs\\h.log";
  ConfPath = u"rel dir\\h.conf";
  EXPECT_EQ(BuildServiceCommandLine(u"C:\\halvo.exe"),
            Text(u"\"C:\\halvo.exe\" srv -c\"rel dir\\h.conf\" -l\"D:\\logs\\h.log\""));
}

TEST_F(CommandLineTest, TheRunsFileComesLast) {
  LogPath = u"D:\\logs\\h.log";
  RunsPath = u"D:\\logs\\h.runs.jsonl";
  EXPECT_EQ(BuildServiceCommandLine(u"C:\\halvo.exe"),
            Text(u"\"C:\\halvo.exe\" srv -l\"D:\\logs\\h.log\" -r\"D:\\logs\\h.runs.jsonl\""));
}

TEST_F(CommandLineTest, RefusesWhatDoesNotFitInsteadOfCuttingIt) {
  const Text exe = u"C:\\halvo.exe";  // quotes, " srv", " -c" and quotes: 11 units
  // The executable is 12 units, so the path gets 779 - 11 - 12 = 756. With its terminator the line
  // takes 780, exactly kCommandLineUnits; one more unit makes 781 and is refused.
  ConfPath = Text(779 - 11 - exe.size(), u'a');
  ASSERT_TRUE(BuildServiceCommandLine(exe)) << "779 units and the terminator fit";
  EXPECT_EQ(BuildServiceCommandLine(exe)->size(), 779u);
  ConfPath->push_back(u'a');
  EXPECT_FALSE(BuildServiceCommandLine(exe));
}

TEST_F(CommandLineTest, InstallMakesTheGivenPathsAbsoluteAndLeavesTheOthersUnset) {
  ConfPath = u"rel.conf";
  // Already absolute before the call, so that the check below shows a second pass changes nothing.
  LogPath = AbsolutePath(u"h.log");
  ASSERT_TRUE(MakePathsAbsolute());
  EXPECT_EQ(ConfPath, AbsolutePath(u"rel.conf"));
  EXPECT_NE(ConfPath, Text(u"rel.conf"));
  EXPECT_EQ(LogPath, AbsolutePath(u"h.log")) << "an absolute path stays";
  EXPECT_FALSE(RunsPath) << "a path that was not given is not made up";
}

TEST(UsageText, NamesTheVerbsButNotTheAliases) {
  EXPECT_EQ(UsageText(),
            u"tovrin 0.9.11\r\n\r\nusage:\r\nhalvo install | uninstall | start | restart | stop"
            u"\r\n\r\nFor more information see 'man tovrin'");
}

TEST(SystemdUnit, RunsTheSameCommandLineWithExpansionsEscaped) {
  // Both '%' and '$' are special to systemd in ExecStart, and doubling makes each literal: "50%$x"
  // has to become "50%%$$x".
  const std::string unit = SystemdUnitText(u"\"/opt/t/halvo\" srv -c\"/etc/50%$x.conf\"");
  EXPECT_NE(unit.find("Description=Runs the tasks of halvo.conf at their times\n"), std::string::npos);
  EXPECT_NE(unit.find("ExecStart=\"/opt/t/halvo\" srv -c\"/etc/50%%$$x.conf\"\n"), std::string::npos);
  // A crash brings it back; the exit with 0 after "No more jobs." does not.
  EXPECT_NE(unit.find("Restart=on-failure\n"), std::string::npos);
  EXPECT_NE(unit.find("KillMode=process\n"), std::string::npos);  // started programs outlive a stop
  EXPECT_NE(unit.find("ExecReload=/bin/kill -HUP $MAINPID\n"), std::string::npos);  // a reload is a SIGHUP
  EXPECT_NE(unit.find("WantedBy=multi-user.target\n"), std::string::npos);
}

}  // namespace
}  // namespace tovrin
