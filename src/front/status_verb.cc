#include "front/status_verb.h"

#include <map>
#include <nlohmann/json.hpp>

#include "base/local_time.h"
#include "base/module_path.h"
#include "base/paths.h"
#include "config/config_listing.h"
#include "config/configuration.h"
#include "front/run_table.h"
#include "front/runs_path.h"
#include "front/standard_output.h"
#include "history/run_history_reader.h"
#include "log/log.h"
#include "sched/schedule_preview.h"

namespace tovrin {
namespace {

constexpr std::string_view kUsage =
    "usage: halvo status [-cPATH | --conf-file=PATH] [-rPATH | --runs-file=PATH] [--json]\n";

// The reader's entries are not this verb's business: `halvo check` shows them.
class QuietSink : public LogSink {
 public:
  void Write(const char16_t*, size_t) override {}
};

const char16_t* TaskName(const Configuration& config, int32_t task) {
  if (task < 0 || static_cast<uint32_t>(task) >= config.TaskCount) return u"";
  const char16_t* name = config.TaskTable[task].name;
  return name != nullptr ? name : u"";
}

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
  return last;
}

std::vector<std::string> LastCells(const RunRecord* record) {
  if (record == nullptr) return {"", "", "", "", ""};
  const bool ran = record->outcome != RunOutcome::kNotStarted;
  return {LocalTimeText(record->due), DurationText(record->start - record->due),
          ran ? DurationText(record->end - record->start) : "", std::string(OutcomeText(record->outcome)),
          record->has_status ? std::to_string(record->errorlevel) + "/" + std::to_string(record->result) : ""};
}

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
  if (!ParseRunVerbOptions(arguments, kAcceptsConf, &options, &bad)) {
    WriteStandardError("halvo status: bad option '" + Utf16ToUtf8(bad) + "'\n");
    WriteStandardError(kUsage);
    return kRunVerbBadOption;
  }
  if (!options.conf_path) options.conf_path = ModulePathWithExtension(u".conf");
  if (!options.runs_path) options.runs_path = DefaultRunsPath();
  if (!options.conf_path || !options.runs_path) return kRunVerbNoPath;

  const std::optional<Text> saved_path = ConfPath;
  ConfPath = options.conf_path;
  QuietSink quiet;
  OpenLogToSink(&quiet);
  const bool read = ReadConfiguration();
  OpenLogToSink(nullptr);
  ConfPath = saved_path;
  if (!read) {
    FreeConfiguration();
    WriteStandardError("halvo status: cannot read " + Utf16ToUtf8(*options.conf_path) + "\n");
    return kRunVerbUnreadable;
  }

  const Configuration& config = TheConfiguration;
  const RunHistoryContents history = ReadRunHistory(*options.runs_path);
  // The newest record of each job, known by its task and times as read; the
  // keys view the records' own texts.
  std::map<std::pair<std::string_view, std::string_view>, const RunRecord*> latest;
  const RunRecord* on_start_last = nullptr;
  for (const RunRecord& record : history.records) {
    if (record.on_start()) {
      on_start_last = &record;
    } else {
      latest[{std::string_view(record.task), std::string_view(record.schedule)}] = &record;
    }
  }
  const FileTime now = CurrentUtc();
  const std::vector<FileTime> next = NextDueByJob(config, now);
  const int32_t on_start = config.SpecialTaskSlots[0];

  std::string out;
  if (options.json) {
    nlohmann::ordered_json root;
    root["configuration"] = Utf16ToUtf8(*options.conf_path);
    root["history"] = {{"path", Utf16ToUtf8(*options.runs_path)},
                       {"found", history.found},
                       {"readable", !history.unreadable},
                       {"records", history.records.size()},
                       {"skipped", history.skipped}};
    if (on_start >= 0) {
      const std::string task = Utf16ToUtf8(TaskName(config, on_start));
      if (on_start_last != nullptr && on_start_last->task != task) on_start_last = nullptr;
      root["onstart"] = {{"task", task}, {"last", RecordJson(on_start_last)}};
    }
    nlohmann::ordered_json jobs = nlohmann::ordered_json::array();
    for (uint32_t i = 0; i < config.JobCount; ++i) {
      nlohmann::ordered_json row;
      const std::string task = Utf16ToUtf8(TaskName(config, config.JobTable[i].task));
      const std::string schedule = Utf16ToUtf8(JobScheduleText(config.JobTable[i]));
      const auto found = latest.find({std::string_view(task), std::string_view(schedule)});
      row["job"] = i + 1;
      row["task"] = task;
      row["schedule"] = schedule;
      row["last"] = RecordJson(found != latest.end() ? found->second : nullptr);
      row["next"] = next[i] != 0 ? nlohmann::ordered_json(IsoUtcText(next[i])) : nlohmann::ordered_json();
      jobs.push_back(std::move(row));
    }
    root["jobs"] = std::move(jobs);
    out = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  } else {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"JOB", "TASK", "LAST DUE", "LATE", "TOOK", "OUTCOME", "EL/RES", "NEXT", "SCHEDULE"});
    if (on_start >= 0) {
      std::vector<std::string> row = {"onstart", Utf16ToUtf8(TaskName(config, on_start))};
      if (on_start_last != nullptr && on_start_last->task != row[1]) on_start_last = nullptr;
      for (std::string& cell : LastCells(on_start_last)) row.push_back(std::move(cell));
      row.push_back("");
      row.push_back("at start");
      rows.push_back(std::move(row));
    }
    for (uint32_t i = 0; i < config.JobCount; ++i) {
      const std::string task = Utf16ToUtf8(TaskName(config, config.JobTable[i].task));
      std::string schedule = Utf16ToUtf8(JobScheduleText(config.JobTable[i]));
      const auto found = latest.find({std::string_view(task), std::string_view(schedule)});
      std::vector<std::string> row = {std::to_string(i + 1), task};
      for (std::string& cell : LastCells(found != latest.end() ? found->second : nullptr)) {
        row.push_back(std::move(cell));
      }
      row.push_back(next[i] != 0 ? LocalTimeText(next[i]) : "none");
      row.push_back(std::move(schedule));
      rows.push_back(std::move(row));
    }
    out = AlignedTable(rows) + HistoryNote(*options.runs_path, history);
  }
  FreeConfiguration();
  WriteStandardOutput(out);
  return history.unreadable ? kRunVerbUnreadable : kRunVerbDone;
}

}  // namespace tovrin
