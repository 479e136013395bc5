#include "exec/run_notes.h"

#include "base/local_time.h"
#include "history/run_history.h"

namespace tovrin {
namespace {

RunRecord Record(const Task& task, const RunOrigin& origin) {
  RunRecord record;
  if (origin.job >= 0) {
    record.job = static_cast<uint32_t>(origin.job) + 1;
    record.schedule = RunHistorySchedule(static_cast<uint32_t>(origin.job));
  }
  record.task = Utf16ToUtf8(task.name != nullptr ? task.name : u"");
  record.due = origin.due;
  return record;
}

}  // namespace

FileTime RunStartMoment() { return RunHistoryKept() ? CurrentUtc() : 0; }

void NoteRunEnded(const Task& task, const RunOrigin& origin, FileTime start, const TaskContext& context,
                  bool terminated) {
  if (!RunHistoryKept()) return;
  RunRecord record = Record(task, origin);
  record.end = CurrentUtc();
  record.start = start != 0 ? start : record.end;
  record.outcome = terminated ? RunOutcome::kTerminated : RunOutcome::kEnded;
  record.errorlevel = context.errorlevel;
  record.result = context.result;
  AppendRunRecord(record);
}

void NoteRunNotStarted(const Task& task, const RunOrigin& origin) {
  if (!RunHistoryKept()) return;
  RunRecord record = Record(task, origin);
  record.start = record.end = CurrentUtc();
  record.outcome = RunOutcome::kNotStarted;
  AppendRunRecord(record);
}

}  // namespace tovrin
