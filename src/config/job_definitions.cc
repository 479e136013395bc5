#include "config/job_definitions.h"

#include <iterator>

#include "config/config_heap.h"
#include "config/report.h"
#include "config/cron_field.h"
#include "config/parse_integer.h"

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
  const char16_t* end;
  bool fits;
  const int32_t n = ParseInteger(state.value, &end, &fits);
  bool digits_only = end != state.value && *end == 0;
  for (const char16_t* p = state.value; p != end && digits_only; ++p) digits_only = *p >= u'0' && *p <= u'9';
  if (!digits_only || !fits || n <= 0) {
    ReportBadValue(state.Value());
    return;
  }
  state.open_job.timelimit = static_cast<uint32_t>(n);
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
