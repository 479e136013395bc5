/*
 * Checks how the installed service's paths are found again from its registered command line.
 * PathsOfCommandLine is tested on literal lines, then on a line that went through
 * BuildServiceCommandLine, SystemdUnitText and ExecStartOfUnit. LookUpPaths is tested on an
 * InstalledService filled by hand, so no service manager is needed. The round trip sets the global
 * ConfPath and RunsPath, which must be empty again for other tests.
 */
#include "front/installed_service.h"

#include <gtest/gtest.h>

#include "base/module_path.h"
#include "base/paths.h"
#include "front/service_install.h"
#include "front/systemd_unit.h"

namespace tovrin {
namespace {

// The last case shows three rules: a program whose name looks like an option is skipped, -c"" is
// an empty path rather than no path, and of two -l the first counts.
TEST(InstalledService, ThePathsOfARegisteredCommandLine) {
  const struct {
    const char16_t* line;
    std::optional<Text> conf, log, runs;
  } cases[] = {
      {u"\"C:\\t\\halvo.exe\" srv", std::nullopt, std::nullopt, std::nullopt},
      {u"\"C:\\my t\\halvo.exe\" srv -c\"C:\\my t\\a b.conf\" -l\"D:\\h.log\" -r\"D:\\h.runs.jsonl\"",
       u"C:\\my t\\a b.conf", u"D:\\h.log", u"D:\\h.runs.jsonl"},
      {u"/usr/sbin/halvo srv --conf-file=/etc/t/h.conf --runs-file=\"/var/x y\"", u"/etc/t/h.conf", std::nullopt,
       u"/var/x y"},
      {u"\"-cnot.conf\" srv -c\"\" -lfirst.log -lsecond.log", Text(), u"first.log", std::nullopt},
  };
  for (const auto& c : cases) {
    const ServicePaths paths = PathsOfCommandLine(c.line);
    EXPECT_EQ(paths.conf, c.conf) << Utf16ToUtf8(c.line);
    EXPECT_EQ(paths.log, c.log) << Utf16ToUtf8(c.line);
    EXPECT_EQ(paths.runs, c.runs) << Utf16ToUtf8(c.line);
  }
}

// What install registers, status reads back: through the unit's escapes too.
TEST(InstalledService, TheUnitsCommandLineReadsBackAsWritten) {
  // The characters %, $ and backslash have meanings of their own in an ExecStart line, so they
  // come back unchanged only if writing and reading agree on the escapes.
  ConfPath = u"/etc/50%$x\\y.conf";
  RunsPath = u"/var/lib/tovrin/h.runs.jsonl";
  const std::optional<Text> line = BuildServiceCommandLine(u"/opt/t/halvo");
  // Reset before the ASSERT below, which may leave the test early.
  ConfPath.reset();
  RunsPath.reset();
  ASSERT_TRUE(line);
  EXPECT_EQ(ExecStartOfUnit(SystemdUnitText(*line)), line);
  const ServicePaths paths = PathsOfCommandLine(*line);
  EXPECT_EQ(paths.conf, Text(u"/etc/50%$x\\y.conf"));
  EXPECT_EQ(paths.runs, Text(u"/var/lib/tovrin/h.runs.jsonl"));
  // A unit without ExecStart yields no command line, not an empty one.
  EXPECT_FALSE(ExecStartOfUnit("[Unit]\nDescription=x\n"));
}

TEST(InstalledService, PathsNotGivenComeFromTheInstalledService) {
  InstalledService service;
  service.state = ServiceState::kRunning;
  service.command_line = u"\"/opt/t/halvo\" srv -c\"/srv/h.conf\" -r\"/srv/h.runs.jsonl\"";
  service.source = u"/etc/systemd/system/halvoScheduler.service";
  LookedUpPaths looked = LookUpPaths(service, std::nullopt, std::nullopt);
  EXPECT_EQ(looked.conf, Text(u"/srv/h.conf"));
  EXPECT_EQ(looked.runs, Text(u"/srv/h.runs.jsonl"));
  EXPECT_EQ(looked.where, "paths of the installed service, from /etc/systemd/system/halvoScheduler.service");

  // Each path is settled on its own: the conf given here does not stop runs from coming from the
  // service.
  looked = LookUpPaths(service, Text(u"given.conf"), std::nullopt);
  EXPECT_EQ(looked.conf, Text(u"given.conf")) << "a path given wins";
  EXPECT_EQ(looked.runs, Text(u"/srv/h.runs.jsonl"));

  looked = LookUpPaths(service, Text(u"given.conf"), Text(u"given.jsonl"));
  EXPECT_EQ(looked.runs, Text(u"given.jsonl"));
  EXPECT_EQ(looked.where, "") << "nothing looked up";

  // Without -c in the line, the program's extension is replaced, so C:\t\halvo.exe gives
  // C:\t\halvo.conf.
  service.command_line = u"\"C:\\t\\halvo.exe\" srv";
  EXPECT_EQ(LookUpPaths(service, std::nullopt, Text(u"r")).conf, Text(u"C:\\t\\halvo.conf"))
      << "the service takes the configuration beside its program";

  service.command_line.reset();
  service.state = ServiceState::kNotInstalled;
  // With no command line to read, the default comes from the running test program's own path, and
  // where tells which state was the reason.
  looked = LookUpPaths(service, std::nullopt, Text(u"r"));
  EXPECT_EQ(looked.conf, ModulePathWithExtension(u".conf"));
  EXPECT_EQ(looked.where, "default paths: no service installed");
  service.state = ServiceState::kNotKnown;
  EXPECT_EQ(LookUpPaths(service, std::nullopt, Text(u"r")).where, "default paths: the service manager did not answer");
}

TEST(InstalledService, StateTexts) {
  EXPECT_EQ(ServiceStateText(ServiceState::kNotInstalled), "not installed");
  EXPECT_EQ(ServiceStateText(ServiceState::kRunning), "running");
  EXPECT_EQ(ServiceStateText(ServiceState::kStopped), "stopped");
  EXPECT_EQ(ServiceStateText(ServiceState::kNotKnown), "not known");
}

}  // namespace
}  // namespace tovrin
