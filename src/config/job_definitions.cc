#include "config/job_definitions.h"

#include <iterator>

#include "config/config_heap.h"
#include "config/report.h"
#include "config/cron_field.h"

namespace tovrin {

void StartJob(ReaderState& state) {
  // A job left open before (a block the reader gave up on) gives its name back.
  ConfigFree(state.open_job.name);
  state.open_job = Job{};
  state.open_job_failure_task.reset();
}

void DecodeCronTime(ReaderState& state) {
  Job& job = state.open_job;
  if (job.flags & HasCron) {
    ReportAlreadyPresent(u"", state.Word());
    return;
  }
  CronSpec spec;
  if (ParseCronTime(state.value, &spec) == nullptr) {
    ReportBadValue(state.Value());
    return;
  }
  job.cron = spec;
  job.flags |= HasCron;
}

void DecodeCatchUp(ReaderState& state) {
  for (size_t i = 0; i < std::size(kCatchUpNames); ++i) {
    if (state.Value() == TextView(kCatchUpNames[i])) {
      state.open_job.catchup = static_cast<CatchUp>(i);
      return;
    }
  }
  ReportBadValue(state.Value());
}

void DecodeOverlap(ReaderState& state) {
  for (size_t i = 0; i < std::size(kOverlapNames); ++i) {
    if (state.Value() == TextView(kOverlapNames[i])) {
      state.open_job.overlap = static_cast<Overlap>(i);
      return;
    }
  }
  ReportBadValue(state.Value());
}

void DecodeTimeLimit(ReaderState& state) {
  // Digits only: a limit that is read as something other than written (a
  // unit taken for nothing, a sign wrapped around) would end runs at a
  // moment nobody chose.
  uint32_t seconds = 0;
  if (!ParseDigits(state.Value(), &seconds) || seconds == 0) {
    ReportBadValue(state.Value());
    return;
  }
  state.open_job.timelimit = seconds;
}

void DecodeOutputLimit(ReaderState& state) {
  const TextView value = state.Value();
  uint32_t limit = 0;
  if (!ParseDigits(value, &limit) || limit > kMaxOutputLimit) return ReportBadValue(value);
  state.open_job.output_limit = limit;
}

void DecodeFailureTask(ReaderState& state) {
  std::optional<ReaderState::FailureTaskName>& named =
      state.Context() == CtxJob ? state.open_job_failure_task : state.default_failure_task;
  if (named) return ReportAlreadyPresent(u"onfailure", state.Value());
  if (state.value_length == 0) return ReportBadValue(state.Value());
  named = ReaderState::FailureTaskName{Text(state.Value()), LineNumber};
}

void ResolveFailureTasks(ReaderState& state) {
  Configuration& config = TheConfiguration;
  // The reports quote the line of the statement, not the file's end.
  const int32_t end_line = LineNumber;
  // A name no task has counts for nothing: `otherwise` stands.
  const auto find = [&state](const ReaderState::FailureTaskName& named, int32_t otherwise) {
    if (named.name == u"none") return kNoFailureTask;
    const auto found = state.task_names.find(named.name);
    if (found != state.task_names.end()) return found->second;
    LineNumber = named.line;
    ReportBadValue(named.name);
    return otherwise;
  };
  const int32_t default_task =
      state.default_failure_task ? find(*state.default_failure_task, kNoFailureTask) : kNoFailureTask;
  for (uint32_t i = 0; i < config.JobCount; ++i) config.JobTable[i].onfailure = default_task;
  for (const ReaderState::FailureTaskName& named : state.failure_task_names) {
    config.JobTable[named.job].onfailure = find(named, default_task);
  }
  LineNumber = end_line;
}

void CloseJob(ReaderState& state) {
  Job& job = state.open_job;
  // The job's name goes into the table with it, or back.
  char16_t* name = job.name;
  job.name = nullptr;
  if (job.task == -1) {
    ConfigFree(name);
    ReportNotPresent(u"task", u"job");
    return;
  }
  if (job.start == 0 && job.period == 0 && (job.flags & HasCron) == 0) {
    ConfigFree(name);
    ReportNotPresent(u"time", u"job");
    return;
  }
  Configuration& config = TheConfiguration;
  auto* table = static_cast<Job*>(GrowTable(config.JobTable, config.JobCount, &state.job_capacity, sizeof(Job)));
  if (table == nullptr) {
    ConfigFree(name);
    ReportNoMemory(u"job");
    return;
  }
  config.JobTable = table;
  if (state.open_job_failure_task) {
    state.open_job_failure_task->job = config.JobCount;
    state.failure_task_names.push_back(std::move(*state.open_job_failure_task));
    state.open_job_failure_task.reset();
  }
  table[config.JobCount] = job;
  table[config.JobCount++].name = name;
}

}  // namespace tovrin
