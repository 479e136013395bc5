/*
 * Joins the configuration with the run history and prints one row per job, as a table or as JSON.
 * RunStatusVerb settles the paths first, loads the configuration into the global TheConfiguration
 * with logging silenced, then reads the history and picks the latest run for each job key. Both
 * output forms are built from these same lookups into one string, which is written after the
 * configuration has been freed. The rows hold pointers into the history records only while they
 * are built.
 */
#include "front/status_verb.h"

#include <map>
#include <nlohmann/json.hpp>

#include "base/local_time.h"
#include "base/module_path.h"
#include "base/paths.h"
#include "config/config_listing.h"
#include "config/configuration.h"
#include "front/installed_service.h"
#include "front/options.h"
#include "front/result_text.h"
#include "front/run_table.h"
#include "front/runs_path.h"
#include "front/standard_output.h"
#include "history/run_history_reader.h"
#include "log/log.h"
#include "sched/schedule_preview.h"

namespace tovrin {
namespace {

constexpr std::string_view kUsage =
    "usage: halvo status [-cPATH | --conf-file=PATH] [-rPATH | --runs-file=PATH] [--failed] [--json]\n";

// The reader's entries are not this verb's business: `halvo check` shows them.
class QuietSink : public LogSink {
 public:
  void Write(const char16_t*, size_t) override {}
};


// A null record, for a job without a run, becomes JSON null. The keys errorlevel and result are
// present either way, null when there is no status, while exit and failure appear only when the
// record has them.
nlohmann::ordered_json RecordJson(const RunRecord* record) {
  if (record == nullptr) return nullptr;
  nlohmann::ordered_json last;
  last["due"] = IsoUtcText(record->due);
  last["start"] = IsoUtcText(record->start);
  last["end"] = IsoUtcText(record->end);
  last["outcome"] = OutcomeText(record->outcome);
  if (!record->has_status) {
    last["errorlevel"] = nullptr;
    last["result"] = nullptr;
  } else {
    last["errorlevel"] = record->errorlevel;
    last["result"] = record->result;
  }
  if (record->has_exit) last["exit"] = record->exit;
  if (!record->failure_command.empty()) {
    last["failure"] = {{"line", record->failure_line}, {"command", record->failure_command}};
  }
  return last;
}

// Both returns give five cells, for LAST DUE, LATE, TOOK, OUTCOME and EL/RES, so that NEXT and
// SCHEDULE stay in their columns for a job without a run. LATE is start minus due; TOOK stays
// blank when the outcome says that nothing ran.
std::vector<std::string> LastCells(const RunRecord* record) {
  if (record == nullptr) return {"", "", "", "", ""};
  const bool ran = OutcomeRan(record->outcome);
  return {LocalTimeText(record->due), DurationText(record->start - record->due),
          ran ? DurationText(record->end - record->start) : "", OutcomeCell(*record),
          record->has_status ? std::to_string(record->errorlevel) + "/" + ResultText(record->result) : ""};
}

// An unreadable history is told apart before a missing one, and the count of skipped lines is
// added in each case when it isn't 0, as in "history PATH: 12 records, 3 lines skipped".
std::string HistoryNote(const Text& path, const RunHistoryContents& history) {
  std::string note = "history " + Utf16ToUtf8(path) + ": ";
  if (history.unreadable) {
    note += "cannot be read";
  } else if (!history.found) {
    note += "not found";
  } else {
    note += std::to_string(history.records.size()) + " records";
  }
  if (history.skipped != 0) note += ", " + std::to_string(history.skipped) + " lines skipped";
  return note + "\n";
}

}  // namespace

int RunStatusVerb(const std::vector<Text>& arguments) {
  RunVerbOptions options;
  Text bad;
  if (!ParseRunVerbOptions(arguments, kAcceptsConf | kAcceptsFailed, &options, &bad)) {
    WriteStandardError("halvo status: bad option '" + Utf16ToUtf8(bad) + "'" + BlankAfterOptionNote(arguments, bad) +
                       "\n");
    WriteStandardError(kUsage);
    return kRunVerbBadOption;
  }
  // The running service's paths, unless given; and whether it runs, so
  // that a NEXT column of a stopped service is not taken for a promise.
  const InstalledService service = QueryInstalledService();
  const LookedUpPaths looked = LookUpPaths(service, options.conf_path, options.runs_path);
  options.conf_path = looked.conf;
  options.runs_path = looked.runs;
  // Either path may still be empty after the lookup; both are dereferenced below, so the verb ends
  // here.
  if (!options.conf_path || !options.runs_path) return kRunVerbNoPath;

  // ReadConfiguration is given no path and no sink: it works through the global ConfPath and the
  // global log, so both are set around the call and ConfPath is put back on success and failure
  // alike.
  const std::optional<Text> saved_path = ConfPath;
  ConfPath = options.conf_path;
  QuietSink quiet;
  OpenLogToSink(&quiet);
  const bool read = ReadConfiguration();
  // The sink is a local, so the log must not go on pointing at it once this function returns.
  OpenLogToSink(nullptr);
  ConfPath = saved_path;
  if (!read) {
    FreeConfiguration();
    WriteStandardError("halvo status: cannot read " + Utf16ToUtf8(*options.conf_path) +
                       (looked.where.empty() ? "" : " (" + looked.where + ")") + "\n");
    return kRunVerbUnreadable;
  }

  const Configuration& config = TheConfiguration;
  const RunHistoryContents history = ReadRunHistory(*options.runs_path);
  // The last run of each job, known by its key: the one due last, which
  // is not the last written when two runs overlapped.
  std::map<JobKey, const RunRecord*> latest;
  // Like the values of latest, this points into history.records, which must stay unchanged until
  // the output is built.
  const RunRecord* on_start_last = nullptr;
  for (const RunRecord& record : history.records) {
    // A failure task's run is not a run of its job.
    if (record.kind == RunKind::kOnFailure) continue;
    // A reference to the pointer, so the next line can update either place. For a key seen for the
    // first time, latest[] adds a null entry, which that line fills at once.
    const RunRecord*& last = record.on_start() ? on_start_last : latest[JobKeyOf(record)];
    // With equal due times the record further on in the history wins. A run due 10:00 that comes
    // after one due 10:05 does not replace it.
    if (last == nullptr || record.due >= last->due) last = &record;
  }
  // With --failed, only what did not succeed is listed.
  const auto listed = [&options](const RunRecord* last) {
    // Under --failed a job without any recorded run is left out too.
    return !options.failed || (last != nullptr && OutcomeIsFailure(last->outcome));
  };
  // Becomes true only under --failed, where being listed already means that the last run failed;
  // without the option, failures don't change the exit code.
  bool any_failed = false;
  const FileTime now = CurrentUtc();
  const std::vector<FileTime> next = NextDueByJob(config, now);
  // A negative slot means that there is no on-start task.
  const int32_t on_start = config.SpecialTaskSlots[0];

  std::string out;
  if (options.json) {
    nlohmann::ordered_json root;
    root["service"] = std::string(ServiceStateText(service.state));
    root["configuration"] = Utf16ToUtf8(*options.conf_path);
    root["history"] = {{"path", Utf16ToUtf8(*options.runs_path)},
                       {"found", history.found},
                       {"readable", !history.unreadable},
                       {"records", history.records.size()},
                       {"skipped", history.skipped}};
    if (on_start >= 0) {
      const std::string task = Utf16ToUtf8(TaskNameOf(config, on_start));
      // On-start runs are not looked up by key, so the latest may belong to another task than the
      // one configured now; it is then treated as no run at all.
      if (on_start_last != nullptr && on_start_last->task != task) on_start_last = nullptr;
      if (listed(on_start_last)) {
        root["onstart"] = {{"task", task}, {"last", RecordJson(on_start_last)}};
        any_failed = any_failed || options.failed;
      }
    }
    // Made an array explicitly, so that without any rows the output has [] and not null.
    nlohmann::ordered_json jobs = nlohmann::ordered_json::array();
    for (uint32_t i = 0; i < config.JobCount; ++i) {
      nlohmann::ordered_json row;
      const JobKey key = JobKeyOf(config, i);
      // Looked up with find, as [] would add an entry for a job without runs. Two jobs with the
      // same key show the same last run.
      const auto found = latest.find(key);
      const RunRecord* last = found != latest.end() ? found->second : nullptr;
      if (!listed(last)) continue;
      any_failed = any_failed || options.failed;
      // Counted from 1 by position in the configuration, so the numbers keep their gaps when
      // --failed leaves jobs out: if only the third job failed, its row says 3.
      row["job"] = i + 1;
      if (config.JobTable[i].name != nullptr) row["name"] = Utf16ToUtf8(config.JobTable[i].name);
      row["task"] = key.task;
      row["schedule"] = key.schedule;
      row["last"] = RecordJson(last);
      // A next time of 0 stands for no further due moment and is given as null; the table says
      // "none".
      row["next"] = next[i] != 0 ? nlohmann::ordered_json(IsoUtcText(next[i])) : nlohmann::ordered_json();
      jobs.push_back(std::move(row));
    }
    root["jobs"] = std::move(jobs);
    // With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD; the default
    // handler would throw.
    out = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  } else {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"JOB", "TASK", "LAST DUE", "LATE", "TOOK", "OUTCOME", "EL/RES", "NEXT", "SCHEDULE"});
    if (on_start >= 0) {
      const std::string task = Utf16ToUtf8(TaskNameOf(config, on_start));
      if (on_start_last != nullptr && on_start_last->task != task) on_start_last = nullptr;
      if (listed(on_start_last)) {
        any_failed = any_failed || options.failed;
        std::vector<std::string> row = {JobCell(on_start_last, "onstart"), task};
        for (std::string& cell : LastCells(on_start_last)) row.push_back(std::move(cell));
        // NEXT is blank, since a start of the service has no due time to show.
        row.push_back("");
        row.push_back("at start");
        rows.push_back(std::move(row));
      }
    }
    for (uint32_t i = 0; i < config.JobCount; ++i) {
      JobKey key = JobKeyOf(config, i);
      const auto found = latest.find(key);
      const RunRecord* last = found != latest.end() ? found->second : nullptr;
      if (!listed(last)) continue;
      any_failed = any_failed || options.failed;
      const char16_t* name = config.JobTable[i].name;
      std::vector<std::string> row = {JobCell(last, name != nullptr ? Utf16ToUtf8(name) : std::to_string(i + 1)),
                                      key.task};
      for (std::string& cell : LastCells(last)) row.push_back(std::move(cell));
      row.push_back(next[i] != 0 ? LocalTimeText(next[i]) : "none");
      row.push_back(Utf16ToUtf8(JobScheduleShort(config.JobTable[i])));
      rows.push_back(std::move(row));
    }
    out = "service halvoScheduler: " + std::string(ServiceStateText(service.state)) + "\n" + AlignedTable(rows) +
          HistoryNote(*options.runs_path, history) + (looked.where.empty() ? "" : looked.where + "\n");
  }
  // The job names used above belong to the configuration; out holds its own copies, so it can be
  // written afterwards.
  FreeConfiguration();
  WriteStandardOutput(out);
  // Checked after the output is written, so the rows and the note still appear, and it takes
  // precedence over the code for failed runs.
  if (history.unreadable) return kRunVerbUnreadable;
  return any_failed ? kRunVerbFailedRuns : kRunVerbDone;
}

}  // namespace tovrin
