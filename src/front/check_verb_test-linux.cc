// `halvo check` on Linux: a path that is not UTF-8 reads the file named; a
// password in a file that other users can read is warned about.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/testing.h"
#include "front/run_program_testing.h"

namespace tovrin {
namespace {

// Runs the real executable on files whose name or permissions matter on Linux, and judges it by
// exit code and printed text. Each test writes its configuration into a temporary folder and
// passes the path with -c. The first needs a byte that is not valid UTF-8 to survive the trip
// through a UTF-16 argument; the second sets mode and group before each run, as the warning
// depends on both.
TEST(CheckVerbLinux, APathThatIsNotUtf8ReadsTheFileNamed) {
  ASSERT_FALSE(testing::HalvoExecutable().empty()) << "HALVO_EXE names the executable under test";
  testing::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  testing::WriteBytes(folder + "h\xE9.conf", "waitthreads 7\n");
  // A decoy: EF BF BD is U+FFFD, the replacement character, so a path that lost its E9 byte in
  // conversion would open this file and print waitthreads 3 instead of 7.
  testing::WriteBytes(folder + "h\xEF\xBF\xBD.conf", "waitthreads 3\n");
  const testing::ProgramRun run = testing::RunProgram(
      testing::HalvoExecutable(), {u"check", Utf8ToUtf16("-c" + folder + "h\xE9.conf"), u"--steps"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("Reading configuration from '" + folder + "h\xE9.conf'"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("waitthreads 7\n"), std::string::npos) << run.output;
}

TEST(CheckVerbLinux, WarnsOfAPasswordThatOtherUsersCanRead) {
  ASSERT_FALSE(testing::HalvoExecutable().empty()) << "HALVO_EXE names the executable under test";
  const std::string with_password = "task t {\n  appuser nobody\n  apppassword s3cr3t-word\n  runapp /bin/true\n}\n";
  const std::string without_password = "task t {\n  appuser nobody\n  runapp /bin/true\n}\n";
  const gid_t other_group = 65534;  // nogroup
  struct Case {
    const char* what;
    const std::string* text;
    mode_t mode;
    gid_t group;
    bool warned;
  } cases[] = {
      {"readable by everyone", &with_password, 0644, 0, true},
      {"writable by others is more than readable", &with_password, 0602, 0, true},
      {"readable by a group other than root's", &with_password, 0640, other_group, true},
      {"readable by root's group only", &with_password, 0640, 0, false},
      {"readable by its owner only", &with_password, 0600, 0, false},
      {"no password: nothing to warn of", &without_password, 0644, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string path = dir.path().string() + "/halvo.conf";
    testing::WriteBytes(path, *c.text);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    // An owner of -1 leaves the owner unchanged. A refused change is tolerated for the rows of
    // group 0; with group 65534 the row would prove nothing, so the test stops.
    if (chown(path.c_str(), static_cast<uid_t>(-1), c.group) != 0) {
      ASSERT_EQ(c.group, 0u) << "only root gives a file to another group";
    }
    const testing::ProgramRun run =
        testing::RunProgram(testing::HalvoExecutable(), {u"check", Utf8ToUtf16("-c" + path)});
    EXPECT_EQ(run.exit_code, 0) << "a warning is not an error in the file\n" << run.output;
    const std::string warning =
        " Warning: configuration file '" + path + "' holds an apppassword and can be read by other users.\n";
    // Both sides are booleans, so a stray warning fails a quiet row just as a missing one fails
    // the others.
    EXPECT_EQ(run.output.find(warning) != std::string::npos, c.warned) << run.output;
    EXPECT_EQ(run.output.find("s3cr3t"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace tovrin
