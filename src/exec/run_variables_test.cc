// What a run tells its programs: a job's run, the on-start task's run and a
// failure task's run, with and without what a failed run may lack.
#include "exec/run_variables.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "base/paths.h"
#include "base/testing.h"
#include "exec/exec_testing.h"
#include "exec/run.h"
#include "history/run_history.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

// 2025-03-01 10:00:00 UTC.
constexpr FileTime kDue = 133'852'968'000'000'000;
// FileTime counts units of 100 ns, so 10,000,000 of them make one second.
constexpr FileTime kSecond = 10'000'000;

// Lets a test turn the run history on in its own temporary directory and puts the process-wide
// state back afterwards.
class RunVariablesTest : public ::testing::Test {
 protected:
  // RunsPath and the open history outlive a test: left set, they would add HALVO_HISTORY to the
  // entries a later test expects. The history is closed here, before dir_ is destroyed.
  void TearDown() override {
    CloseRunHistory();
    RunsPath = saved_;
  }
  // HALVO_HISTORY needs both steps, since MakeRunVariables checks RunHistoryKept as well as
  // RunsPath.
  void KeepHistory() {
    RunsPath = dir_.File("runs.jsonl");
    OpenRunHistory(*RunsPath);
  }

  TestTask task_{u"backup", {}};
  TempDir dir_;
  // Copied when the fixture is constructed, so before KeepHistory can change RunsPath.
  std::optional<Text> saved_ = RunsPath;
};

TEST_F(RunVariablesTest, AJobsRunNamesItsJobTaskAndDueMoment) {
  tovrin::Run named(task_.task(), JobRunOrigin(3, kDue, u"nightly"));
  EXPECT_EQ(MakeRunVariables(named),
            (std::vector<Text>{u"HALVO_JOB=nightly", u"HALVO_TASK=backup", u"HALVO_DUE=2025-03-01T10:00:00.000Z"}));
  // The run above was checked with no history kept and so has no HALVO_HISTORY; from here on the
  // entry comes last.
  KeepHistory();
  tovrin::Run unnamed(task_.task(), JobRunOrigin(3, kDue));
  EXPECT_EQ(MakeRunVariables(unnamed),
            (std::vector<Text>{u"HALVO_JOB=3", u"HALVO_TASK=backup", u"HALVO_DUE=2025-03-01T10:00:00.000Z",
                               u"HALVO_HISTORY=" + *RunsPath}));
  tovrin::Run on_start(task_.task(), OnStartRunOrigin(kDue));
  EXPECT_EQ(MakeRunVariables(on_start).front(), u"HALVO_TASK=backup") << "the on-start task has no job";
}

// A failure task is told of the run that failed: its task, not its own.
TEST_F(RunVariablesTest, AFailureTaskIsToldWhatBecameOfTheFailedRun) {
  KeepHistory();
  RunRecord failed;
  failed.job = 2;
  failed.name = "nightly";
  failed.task = "backup";
  failed.due = kDue;
  // 90 seconds after 10:00:00 is the 10:01:30.000Z expected in HALVO_END.
  failed.end = kDue + 90 * kSecond;
  failed.outcome = RunOutcome::kTimedOut;
  TestTask notify(u"notify", {});
  // The origin carries the failed run's end, yet HALVO_DUE is expected to be 10:00:00: it must
  // come from the record, as HALVO_TASK does.
  tovrin::Run run(notify.task(), {RunKind::kOnFailure, 2, failed.end, u"nightly", nullptr});
  run.failed = std::make_unique<RunRecord>(failed);
  const Text history = u"HALVO_HISTORY=" + *RunsPath;
  EXPECT_EQ(MakeRunVariables(run),
            (std::vector<Text>{u"HALVO_JOB=nightly", u"HALVO_TASK=backup", u"HALVO_DUE=2025-03-01T10:00:00.000Z",
                               u"HALVO_OUTCOME=timed out", u"HALVO_EXIT=", u"HALVO_END=2025-03-01T10:01:30.000Z",
                               history}));
  // The run holds its own copy of the record, so these changes reach it only through the new copy
  // made below.
  failed.outcome = RunOutcome::kFailed;
  failed.has_exit = true;
  failed.exit = 3;
  failed.output = "out.txt";
  run.failed = std::make_unique<RunRecord>(failed);
  EXPECT_EQ(MakeRunVariables(run),
            (std::vector<Text>{u"HALVO_JOB=nightly", u"HALVO_TASK=backup", u"HALVO_DUE=2025-03-01T10:00:00.000Z",
                               u"HALVO_OUTCOME=failed", u"HALVO_EXIT=3", u"HALVO_END=2025-03-01T10:01:30.000Z",
                               u"HALVO_OUTPUT=" + RunOutputPath(*RunsPath, "out.txt"), history}));
}

}  // namespace
}  // namespace tovrin
