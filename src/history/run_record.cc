#include "history/run_record.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace tovrin {
namespace {

constexpr std::string_view kKindJob = "job";
constexpr std::string_view kKindOnStart = "on start";

bool ReadText(const nlohmann::json& object, const char* name, std::string* out) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return false;
  *out = it->get_ref<const std::string&>();
  return true;
}

bool ReadTime(const nlohmann::json& object, const char* name, FileTime* out) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() && ParseIsoUtc(it->get_ref<const std::string&>(), out);
}

// errorlevel and result are unsigned 32-bit values (-1 is 4294967295); null
// when the run had no end of its own.
bool ReadStatus(const nlohmann::json& object, const char* name, uint32_t* out, bool* has_status) {
  const auto it = object.find(name);
  if (it == object.end()) return false;
  if (it->is_null()) {
    *out = 0;
    *has_status = false;
    return true;
  }
  if (!it->is_number_unsigned()) return false;
  const uint64_t value = it->get<uint64_t>();
  if (value > UINT32_MAX) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

bool ParseDigits(std::string_view text, size_t at, size_t count, int* out) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  *out = value;
  return true;
}

// The output's fields, where they are whole; a name that could lead out of
// the output folder is not one.
void ReadOutput(const nlohmann::json& object, RunRecord* r) {
  const auto bytes = object.find("output_bytes");
  if (bytes == object.end() || !bytes->is_number_unsigned()) return;
  r->output_bytes = bytes->get<uint64_t>();
  const auto cut = object.find("output_cut");
  r->output_cut = cut != object.end() && cut->is_boolean() && cut->get<bool>();
  const auto name = object.find("output");
  if (name != object.end() && name->is_string() && IsRunOutputName(name->get_ref<const std::string&>())) {
    r->output = name->get<std::string>();
  }
}

}  // namespace

bool IsRunOutputName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  for (const char c : name) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                       c == '.' || c == '_';
    if (!plain) return false;
  }
  return true;
}

std::string_view OutcomeText(RunOutcome outcome) {
  for (const OutcomeName& name : kOutcomeNames) {
    if (name.outcome == outcome) return name.text;
  }
  return {};
}

bool OutcomeIsFailure(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kFailed:
    case RunOutcome::kTimedOut:
    case RunOutcome::kReplaced:
    case RunOutcome::kNotStarted: return true;
    case RunOutcome::kSucceeded:
    case RunOutcome::kEnded:
    case RunOutcome::kTerminated: return false;
  }
  return false;
}

bool OutcomeFromText(std::string_view text, RunOutcome* outcome) {
  for (const OutcomeName& name : kOutcomeNames) {
    if (name.text != text) continue;
    *outcome = name.outcome;
    return true;
  }
  return false;
}

std::string IsoUtcText(FileTime time) {
  SystemTime t;
  if (!FileTimeToSystemTime(time, &t)) return "";
  char text[48];  // room for any 16-bit field, as the compiler counts
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", unsigned{t.year},
                unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                unsigned{t.second}, unsigned{t.milliseconds});
  return text;
}

bool ParseIsoUtc(std::string_view text, FileTime* time) {
  // YYYY-MM-DDTHH:MM:SS.mmmZ
  if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != '.' || text[23] != 'Z') {
    return false;
  }
  int year, month, day, hour, minute, second, ms;
  if (!ParseDigits(text, 0, 4, &year) || !ParseDigits(text, 5, 2, &month) ||
      !ParseDigits(text, 8, 2, &day) || !ParseDigits(text, 11, 2, &hour) ||
      !ParseDigits(text, 14, 2, &minute) || !ParseDigits(text, 17, 2, &second) ||
      !ParseDigits(text, 20, 3, &ms)) {
    return false;
  }
  if (year < 1601 || !IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  SystemTime t = CalendarTime(year, month, day, hour, minute, second);
  t.milliseconds = static_cast<uint16_t>(ms);
  return SystemTimeToFileTime(t, time);
}

std::string EncodeRunRecord(const RunRecord& record, std::string_view output_path) {
  // In a fixed order, so that a person reading the file finds each field
  // in the same place.
  nlohmann::ordered_json object;
  object["kind"] = record.on_start() ? kKindOnStart : kKindJob;
  if (!record.on_start()) object["job"] = record.job;
  if (!record.name.empty()) object["name"] = record.name;
  object["task"] = record.task;
  if (!record.on_start()) object["schedule"] = record.schedule;
  object["due"] = IsoUtcText(record.due);
  object["start"] = IsoUtcText(record.start);
  object["end"] = IsoUtcText(record.end);
  object["outcome"] = OutcomeText(record.outcome);
  if (record.outcome == RunOutcome::kNotStarted || !record.has_status) {
    object["errorlevel"] = nullptr;
    object["result"] = nullptr;
  } else {
    object["errorlevel"] = record.errorlevel;
    object["result"] = record.result;
  }
  if (record.has_exit) object["exit"] = record.exit;
  if (!record.failure_command.empty()) {
    object["failure"] = {{"line", record.failure_line}, {"command", record.failure_command}};
  }
  if (record.output_bytes > 0) {
    if (!record.output.empty()) object["output"] = record.output;
    object["output_bytes"] = record.output_bytes;
    object["output_cut"] = record.output_cut;
    if (!record.output.empty() && !output_path.empty()) object["output_path"] = output_path;
  }
  // A name that is not valid UTF-8 is written with U+FFFD, never refused.
  std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line += '\n';
  return line;
}

bool DecodeRunRecord(std::string_view line, RunRecord* record) {
  const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
  if (!object.is_object()) return false;
  RunRecord r;
  std::string kind;
  if (!ReadText(object, "kind", &kind)) return false;
  if (kind == kKindJob) {
    const auto job = object.find("job");
    if (job == object.end() || !job->is_number_unsigned()) return false;
    const uint64_t position = job->get<uint64_t>();
    if (position == 0 || position > UINT32_MAX) return false;
    r.job = static_cast<uint32_t>(position);
    if (!ReadText(object, "schedule", &r.schedule)) return false;
  } else if (kind == kKindOnStart) {
    r.kind = RunKind::kOnStart;
  } else {
    return false;
  }
  std::string outcome;
  if (!ReadText(object, "task", &r.task) || !ReadTime(object, "due", &r.due) ||
      !ReadTime(object, "start", &r.start) || !ReadTime(object, "end", &r.end) ||
      !ReadText(object, "outcome", &outcome) || !ReadStatus(object, "errorlevel", &r.errorlevel, &r.has_status) ||
      !ReadStatus(object, "result", &r.result, &r.has_status)) {
    return false;
  }
  if (!OutcomeFromText(outcome, &r.outcome)) return false;
  // The fields that later versions added are read where they are whole.
  const auto name = object.find("name");
  if (name != object.end() && name->is_string()) r.name = name->get<std::string>();
  const auto exit = object.find("exit");
  if (exit != object.end() && exit->is_number_unsigned() && exit->get<uint64_t>() <= UINT32_MAX) {
    r.has_exit = true;
    r.exit = static_cast<uint32_t>(exit->get<uint64_t>());
  }
  const auto failure = object.find("failure");
  if (failure != object.end() && failure->is_object()) {
    const auto line = failure->find("line");
    const auto command = failure->find("command");
    if (line != failure->end() && line->is_number_unsigned() && line->get<uint64_t>() <= UINT32_MAX &&
        command != failure->end() && command->is_string()) {
      r.failure_line = static_cast<uint32_t>(line->get<uint64_t>());
      r.failure_command = command->get<std::string>();
    }
  }
  ReadOutput(object, &r);
  if (r.outcome == RunOutcome::kNotStarted) r.has_status = false;
  *record = std::move(r);
  return true;
}

}  // namespace tovrin
