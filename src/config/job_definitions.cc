#include "config/job_definitions.h"

#include "config/config_heap.h"
#include "config/report.h"
#include "config/cron_field.h"

namespace tovrin {

void StartJob(ReaderState& state) {
  // A job left open before (a block the reader gave up on) gives its name back.
  ConfigFree(state.open_job.name);
  state.open_job = Job{};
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
  static constexpr struct {
    const char16_t* word;
    CatchUp policy;
  } kPolicies[] = {{u"all", CatchUp::kAll}, {u"last", CatchUp::kLast}, {u"none", CatchUp::kNone}};
  for (const auto& row : kPolicies) {
    if (state.Value() == TextView(row.word)) {
      state.open_job.catchup = row.policy;
      return;
    }
  }
  ReportBadValue(state.Value());
}

void DecodeOutputLimit(ReaderState& state) {
  const TextView value = state.Value();
  uint64_t limit = 0;
  for (const char16_t c : value) {
    if (c < u'0' || c > u'9') return ReportBadValue(value);
    limit = limit * 10 + static_cast<uint64_t>(c - u'0');
    if (limit > kMaxOutputLimit) return ReportBadValue(value);
  }
  if (value.empty()) return ReportBadValue(value);
  state.open_job.output_limit = limit;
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
  table[config.JobCount] = job;
  table[config.JobCount++].name = name;
}

}  // namespace tovrin
