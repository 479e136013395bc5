// One run of a task as the run history keeps it: which job, which task, when
// it was due, when it started and ended, and how it ended. A record is one
// JSON object on one line, UTF-8, with its times in UTC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "base/time.h"

namespace tovrin {

/// How a run ended: by itself, with its verdict; cut off by a stop, by its
/// job's time limit or by a newer run of its job; never begun because no
/// worker could take it, or because its job's overlap policy left it out
/// while an earlier run went on (skipped). kEnded is what older records say for a run that
/// ended by itself, before runs had a verdict; no run is recorded so now.
enum class RunOutcome { kSucceeded, kFailed, kEnded, kTerminated, kTimedOut, kReplaced, kNotStarted, kSkipped };

/// The word an outcome is written and shown with, for every record and verb.
struct OutcomeName {
  RunOutcome outcome;
  std::string_view text;
};
inline constexpr OutcomeName kOutcomeNames[] = {
    {RunOutcome::kSucceeded, "succeeded"}, {RunOutcome::kFailed, "failed"},
    {RunOutcome::kEnded, "ended"},         {RunOutcome::kTerminated, "terminated"},
    {RunOutcome::kTimedOut, "timed out"},  {RunOutcome::kReplaced, "replaced"},
    {RunOutcome::kNotStarted, "not started"}, {RunOutcome::kSkipped, "skipped"},
};

/// Why a run was dispatched: for a job at one of its times, or as the
/// on-start task at the service's start.
enum class RunKind : uint8_t {
  kJob,
  kOnStart,
  kOnFailure,  // a job's failure task, for a run of the job that did not succeed
};

/// A job's number as records and verbs show it: its position among the
/// file's jobs, from 1. 0 names no job (an on-start run).
using JobNumber = uint32_t;

struct RunRecord {
  RunKind kind = RunKind::kJob;
  JobNumber job = 0;         // for a job run, and the job a failure task ran for; 0 otherwise
  std::string name;          // the job's name as the file gives it, UTF-8; empty when it gives none
  std::string task;          // the task's name, UTF-8
  std::string schedule;      // the job's times as read; empty but for a job run
  // The moment the run was due: on start, the service's start; on failure,
  // the end of the run that failed.
  FileTime due = 0;
  FileTime start = 0;        // when it began (not started: when the dispatch gave up)
  FileTime end = 0;          // when it ended (not started: as start)
  RunOutcome outcome = RunOutcome::kSucceeded;
  uint32_t errorlevel = 0;   // at the run's end
  uint32_t result = 0;
  // False when the run had no end of its own (never started, or given up by
  // a stop while busy): errorlevel and result are then written as null.
  bool has_status = true;
  // The run's exit status, for a run that came to its end (succeeded or
  // failed); older records have none.
  bool has_exit = false;
  uint32_t exit = 0;
  // The first command that failed: its line and keyword; none when the
  // command is empty.
  uint32_t failure_line = 0;
  std::string failure_command;
  // What the run's programs printed: the name of the file in the history's
  // output folder that keeps it (empty when none could be written), how
  // many bytes they printed, and whether some were left out. No bytes: none
  // of these is written.
  std::string output;
  uint64_t output_bytes = 0;
  bool output_cut = false;

  bool on_start() const { return kind == RunKind::kOnStart; }
  bool of_job() const { return kind == RunKind::kJob; }
};

/// A job as the history recognises it across restarts and reloads: a named
/// job by its name alone, whatever its task and times; a job without a name
/// by its task's name and its schedule text as read. UTF-8 as records keep
/// them. The record, the catch-up at start and `halvo status` know a job by
/// it; the record keeps all three.
struct JobKey {
  std::string task;
  std::string schedule;
  std::string name;  // empty for a job without a name

  friend bool operator==(const JobKey& a, const JobKey& b) { return a.Identity() == b.Identity(); }
  friend auto operator<=>(const JobKey& a, const JobKey& b) { return a.Identity() <=> b.Identity(); }

 private:
  // A name is never empty, so a named job and an unnamed one never meet.
  std::tuple<std::string_view, std::string_view, std::string_view> Identity() const {
    if (!name.empty()) return {name, {}, {}};
    return {{}, task, schedule};
  }
};

/// The key of the job whose run `record` is (of a job run only).
inline JobKey JobKeyOf(const RunRecord& record) { return {record.task, record.schedule, record.name}; }

/// Whether a run with `outcome` did not succeed: it failed, was cut off by a
/// limit or a newer run, was skipped, or never started. A stop's cut and an
/// older record's "ended" are neither.
bool OutcomeIsFailure(RunOutcome outcome);

/// Whether a run with `outcome` began at all: a run not started or skipped
/// has no run time and no status.
inline bool OutcomeRan(RunOutcome outcome) {
  return outcome != RunOutcome::kNotStarted && outcome != RunOutcome::kSkipped;
}

/// The word `outcome` is written with (kOutcomeNames).
std::string_view OutcomeText(RunOutcome outcome);

/// The outcome written as `text`; false for a word that names none.
bool OutcomeFromText(std::string_view text, RunOutcome* outcome);

/// Whether `name` may name a file in the output folder: letters, digits,
/// '-', '_' and '.', not first; never a path.
bool IsRunOutputName(std::string_view name);

/// Returns `record` as one line of JSON ending in a line feed; with the
/// path of its output file as "output_path" when `output_path` is given
/// (what a verb shows, never what the history keeps).
std::string EncodeRunRecord(const RunRecord& record, std::string_view output_path = {});

/// Reads one line (without its line feed) into `*record`; false when it is
/// not a record (bad JSON, a field missing or of the wrong kind).
bool DecodeRunRecord(std::string_view line, RunRecord* record);

/// A moment in UTC as ISO 8601 with milliseconds: "2026-12-17T03:00:00.000Z".
std::string IsoUtcText(FileTime time);

/// Reads the form IsoUtcText writes; false for anything else.
bool ParseIsoUtc(std::string_view text, FileTime* time);

}  // namespace tovrin
