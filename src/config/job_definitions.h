// Job blocks: when a task runs. A job gets its task and its times from the
// statements of its block and is stored in JobTable at its closing brace.
#pragma once

#include "config/reader_state.h"

namespace tovrin {

/// Starts the open job of a `job` block: no task, no time, ResumeForRun.
void StartJob(ReaderState& state);

/// Decodes the `crontime` value in `state` into the open job's CronSpec.
void DecodeCronTime(ReaderState& state);

/// Decodes the lower-cased `catchup` value in `state` (all, last or none)
/// into the open job's policy; any other value is reported.
void DecodeCatchUp(ReaderState& state);

/// Decodes the lower-cased `overlap` value in `state` (parallel, skip,
/// queue or replace) into the open job's policy; any other value is
/// reported.
void DecodeOverlap(ReaderState& state);

/// Decodes the `timelimit` value in `state`: a whole number of seconds, 1
/// and up, written alone. Anything else (0, a sign, a unit, no digit) is
/// reported, and the job keeps the limit it had.
void DecodeTimeLimit(ReaderState& state);

/// The largest `outputlimit`: a run holds its kept output in memory.
inline constexpr uint64_t kMaxOutputLimit = 64 * 1024 * 1024;

/// Decodes the `outputlimit` value in `state`: a count of bytes in
/// decimal digits, from 0 (nothing kept) to kMaxOutputLimit.
void DecodeOutputLimit(ReaderState& state);

/// Decodes the lower-cased `onfailure` value in `state`: `none`, or the name
/// of a task, which the whole file may define; in a job, the job's own, at
/// top level the default of every job. A second one in the same place is
/// reported.
void DecodeFailureTask(ReaderState& state);

/// Once the whole file is read: gives each job its failure task, its own or
/// the file's default. A name that no task has is reported with the line
/// that gave it, and the statement counts for nothing.
void ResolveFailureTasks(ReaderState& state);

/// Handles the closing brace of a job block: stores the open job in
/// JobTable, or drops it when it lacks a task or a time.
void CloseJob(ReaderState& state);

}  // namespace tovrin
