// `halvo check -cPATH` with a path that is not UTF-8 reads the file named.
#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "front/run_program_testing.h"

namespace tovrin {
namespace {

TEST(CheckVerbLinux, APathThatIsNotUtf8ReadsTheFileNamed) {
  ASSERT_FALSE(testing::HalvoExecutable().empty()) << "HALVO_EXE names the executable under test";
  testing::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  testing::WriteBytes(folder + "h\xE9.conf", "waitthreads 7\n");
  testing::WriteBytes(folder + "h\xEF\xBF\xBD.conf", "waitthreads 3\n");
  const testing::ProgramRun run = testing::RunProgram(
      testing::HalvoExecutable(), {u"check", Utf8ToUtf16("-c" + folder + "h\xE9.conf"), u"--steps"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("Reading configuration from '" + folder + "h\xE9.conf'"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("waitthreads 7\n"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tovrin
