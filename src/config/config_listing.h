// A plain-text account of what a configuration compiled into, for
// administrators who want to see how their file was understood.
#pragma once

#include "base/text.h"
#include "config/configuration.h"
#include "history/run_record.h"

namespace tovrin {

/// Returns the listing of `config`, one line per setting, task, step and
/// job, each line ended by a line feed. Passwords are never shown.
Text ConfigurationListing(const Configuration& config);

/// Returns a job's times as read: "start S period P cron C", each "none"
/// when absent (S local, as written; P in seconds; C the five fields with
/// every listed value). Two jobs with the same text run at the same times,
/// so the text with the task's name identifies a job across restarts; take
/// it before the selection moves the job's start.
Text JobScheduleText(const Job& job);

/// Returns a job's times for a table, short: "every 10s", "cron 0 3 * * *",
/// "at 2026-12-24 18:00", combined as the job has them ("every 1h from
/// 2026-12-24 18:00"); local times, seconds only when not 0, a period in
/// its largest whole unit (s, m, h, d).
Text JobScheduleShort(const Job& job);

/// The name of task `index` of `config`; "" for no task or no name.
const char16_t* TaskNameOf(const Configuration& config, int32_t index);

/// The key by which the run history knows job `index` of `config`.
JobKey JobKeyOf(const Configuration& config, uint32_t index);

/// Returns the listing form of one step: the keyword and its argument, or
/// the flow operation with its target.
Text StepListing(const Step& step);

}  // namespace tovrin
