// The schedule preview of `halvo check --next=N`: the due moments that the
// service would select one after the other, each selection counting from
// the previous due moment as the service main does after a dispatch.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "base/time.h"
#include "config/configuration.h"

namespace tovrin {

/// Returns up to `count` lines, one per due moment after `from` (UTC): the
/// local time as YYYY-MM-DDTHH:MM:SS, its offset from UTC as +HH:MM or
/// -HH:MM, then a tab and the task name of each listed job, in list order.
/// Stops early at a selection that lists nothing. The selections are those
/// the service makes, with a schedule of their own: `config` is left as
/// read.
std::vector<Text> PreviewSchedule(const Configuration& config, uint32_t count, FileTime from);

/// Returns the instant `utc` as local time, YYYY-MM-DDTHH:MM:SS+HH:MM.
Text MomentText(FileTime utc);

/// Returns for each job of `config`, in table order, the first moment after
/// `from` (UTC) at which it is due, as the selection counts for that job
/// alone; 0 for a job with no time left.
std::vector<FileTime> NextDueByJob(const Configuration& config, FileTime from);

/// Reads a local time written YYYY-MM-DDTHH:MM:SS and converts it to UTC
/// (a time the clock skips becomes the first instant after the change, one
/// it shows twice its first showing); false when it is malformed or does
/// not exist.
bool ParseLocalDateTime(TextView text, FileTime* utc);

}  // namespace tovrin
