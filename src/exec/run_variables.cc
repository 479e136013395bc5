/*
 * Builds the list in a fixed order: the job, then either the failed run's record or the run's own
 * task and due moment, then the history path. Entries calls MakeRunVariables once and keeps the
 * result, so changes to the run or to RunsPath after that first call do not show.
 */
#include "exec/run_variables.h"

#include <string>

#include "base/paths.h"
#include "exec/run.h"
#include "history/run_history.h"

namespace tovrin {
namespace {

void Add(std::vector<Text>& entries, const char16_t* name, const Text& value) {
  entries.push_back(Text(name) + u"=" + value);
}

Text IsoText(FileTime time) { return Utf8ToUtf16(IsoUtcText(time)); }

}  // namespace

const std::vector<Text>& RunVariables::Entries() {
  if (!made_) {
    entries_ = MakeRunVariables(run_);
    made_ = true;
  }
  return entries_;
}

std::vector<Text> MakeRunVariables(const Run& run) {
  std::vector<Text> entries;
  const RunOrigin& origin = run.origin;
  const RunRecord* failed = run.failed.get();
  // A job by its name, which it is known by, else by its number.
  if (origin.kind != RunKind::kOnStart) {
    Add(entries, u"HALVO_JOB", origin.name != nullptr ? Text(origin.name) : DecimalText(origin.job));
  }
  // A failure task is told of the run that failed, not of itself.
  if (failed != nullptr) {
    Add(entries, u"HALVO_TASK", Utf8ToUtf16(failed->task));
    Add(entries, u"HALVO_DUE", IsoText(failed->due));
    Add(entries, u"HALVO_OUTCOME", Utf8ToUtf16(std::string(OutcomeText(failed->outcome))));
    // A run without an exit code still gets the entry, with nothing after the equals sign.
    Add(entries, u"HALVO_EXIT", failed->has_exit ? DecimalText(failed->exit) : Text());
    Add(entries, u"HALVO_END", IsoText(failed->end));
    // Unlike HALVO_EXIT, this entry is left out altogether when there is no output name or no
    // RunsPath to build its path from.
    if (!failed->output.empty() && RunsPath) {
      Add(entries, u"HALVO_OUTPUT", RunOutputPath(*RunsPath, failed->output));
    }
  } else {
    Add(entries, u"HALVO_TASK", run.task.name != nullptr ? Text(run.task.name) : Text());
    Add(entries, u"HALVO_DUE", IsoText(origin.due));
  }
  if (RunHistoryKept() && RunsPath) Add(entries, u"HALVO_HISTORY", *RunsPath);
  return entries;
}

}  // namespace tovrin
