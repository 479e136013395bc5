// One run of a task as the run history keeps it: which job, which task, when
// it was due, when it started and ended, and how it ended. A record is one
// JSON object on one line, UTF-8, with its times in UTC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/time.h"

namespace tovrin {

/// How a run ended: by itself, cut off by a stop, or never begun because no
/// worker could take it.
enum class RunOutcome { kEnded, kTerminated, kNotStarted };

struct RunRecord {
  uint32_t job = 0;          // 1-based position in the file's job order; 0: the on-start task
  std::string task;          // the task's name, UTF-8
  std::string schedule;      // the job's times as read; empty for the on-start task
  FileTime due = 0;          // the moment the run was due (on start: the service's start)
  FileTime start = 0;        // when it began (not started: when the dispatch gave up)
  FileTime end = 0;          // when it ended (not started: as start)
  RunOutcome outcome = RunOutcome::kEnded;
  uint32_t errorlevel = 0;   // at the run's end
  uint32_t result = 0;
  // False when the run had no end of its own (never started, or given up by
  // a stop while busy): errorlevel and result are then written as null.
  bool has_status = true;

  bool on_start() const { return job == 0; }
};

/// The word an outcome is written with: "ended", "terminated", "not started".
std::string_view OutcomeText(RunOutcome outcome);

/// Returns `record` as one line of JSON ending in a line feed.
std::string EncodeRunRecord(const RunRecord& record);

/// Reads one line (without its line feed) into `*record`; false when it is
/// not a record (bad JSON, a field missing or of the wrong kind).
bool DecodeRunRecord(std::string_view line, RunRecord* record);

/// A moment in UTC as ISO 8601 with milliseconds: "2026-12-17T03:00:00.000Z".
std::string IsoUtcText(FileTime time);

/// Reads the form IsoUtcText writes; false for anything else.
bool ParseIsoUtc(std::string_view text, FileTime* time);

}  // namespace tovrin
