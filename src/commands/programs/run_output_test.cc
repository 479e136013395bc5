// What the programs of a run print, kept for real: the helper program
// started through RunProgram with the platform's launcher, into a run's
// output, and the file and record fields it leaves.
#include "exec/run_output.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/testing.h"
#include "commands/programs/launcher_testing.h"
#include "commands/programs/run_program.h"
#include "exec/exec_testing.h"
#include "history/run_history.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

class RunOutputTest : public ::testing::Test {
 protected:
  RunOutputTest() { OpenRunHistory(dir_.File("runs.jsonl")); }
  ~RunOutputTest() override { CloseRunHistory(); }

  // Runs the helper with `arguments` into `output`, as a run's command.
  void Run(RunOutput& output, const Text& arguments, WaitMode mode = WaitClose) {
    TaskContext context;
    context.errorlevel = 1;
    context.output = &output;
    const Text line = Quoted(HelperPath()) + u" " + arguments;
    RunProgram(context, line.c_str(), mode);
    EXPECT_EQ(context.errorlevel, 0u) << Utf16ToUtf8(line);
  }
  std::filesystem::path Folder() { return dir_.path() / "runs.jsonl.d"; }
  std::string Kept(const RunRecord& record) { return ReadBytes(Folder() / record.output); }

  TempDir dir_;
  CapturedLog log_;
};

TEST_F(RunOutputTest, BothStreamsOfEveryProgramOfARunGoIntoItsOneFileInTheOrderWritten) {
  RunOutput output;
  Run(output, u"out one err two out three");
  Run(output, u"err four exit 3");
  RunRecord record;
  output.Finish(&record, 0, 2);
  EXPECT_TRUE(IsRunOutputName(record.output)) << record.output;
  EXPECT_NE(record.output.find("-job2-"), std::string::npos) << record.output;
  // Line ends as each platform's C library writes them.
  std::string kept = Kept(record);
  std::erase(kept, '\r');
  EXPECT_EQ(kept, "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(record.output_bytes, ReadBytes(Folder() / record.output).size());
  EXPECT_FALSE(record.output_cut);
  // Once finished, a program prints where the service's own output goes.
  EXPECT_EQ(output.Lend(), kInheritStream);
}

TEST_F(RunOutputTest, ARunThatPrintsNothingCostsNoFile) {
  RunOutput output;
  Run(output, u"exit 0");
  RunRecord record;
  output.Finish(&record, 0, 1);
  EXPECT_EQ(record.output, "");
  EXPECT_EQ(record.output_bytes, 0u);
  EXPECT_FALSE(std::filesystem::exists(Folder()));
}

TEST_F(RunOutputTest, ALimitOfNothingOrNoHistoryLeavesTheServicesOwnStreams) {
  RunOutput none(0);
  EXPECT_EQ(none.Lend(), kInheritStream);
  CloseRunHistory();
  RunOutput unkept;
  EXPECT_EQ(unkept.Lend(), kInheritStream);
}

// A flood far past the limit: the program's every write succeeds, the file
// holds the start, one marker line and the end up to the program's last
// line, within the limit.
TEST_F(RunOutputTest, AFloodIsKeptWithinTheLimitToItsLastLine) {
  constexpr uint64_t kLimit = 64 * 1024;
  constexpr uint64_t kFlood = 8 * 1024 * 1024;
  RunOutput output(kLimit);
  Run(output, u"written " + Quoted(dir_.File("written")) + u" flood " + Utf8ToUtf16(std::to_string(kFlood)));
  RunRecord record;
  output.Finish(&record, 0, 1);
  EXPECT_EQ(ReadBytes(dir_.path() / "written"), "ok");
  EXPECT_EQ(record.output_bytes, kFlood);
  EXPECT_TRUE(record.output_cut);
  const std::string kept = Kept(record);
  EXPECT_LE(kept.size(), kLimit + 80);
  EXPECT_EQ(kept.substr(kept.size() - 13), "end of flood\n");
  EXPECT_EQ(kept.find(std::string("0") + std::string(62, ' ') + "\n"), 0u) << "the first line kept";
  EXPECT_NE(kept.find("bytes of output left out ...]\n"), std::string::npos);
}

}  // namespace
}  // namespace tovrin
