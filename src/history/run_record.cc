#include "history/run_record.h"

#include <cstdio>
#include <utility>
#include <nlohmann/json.hpp>

#include "base/text.h"

namespace tovrin {
namespace {

constexpr std::string_view kKindJob = "job";
constexpr std::string_view kKindOnStart = "on start";
constexpr std::string_view kKindOnFailure = "on failure";

std::string_view KindText(RunKind kind) {
  switch (kind) {
    case RunKind::kJob: break;
    case RunKind::kOnStart: return kKindOnStart;
    case RunKind::kOnFailure: return kKindOnFailure;
  }
  return kKindJob;
}

// What a line gave for one field: the decoder asks each field for its kind
// of value, as the record's rules want it.
struct FieldValue {
  enum Kind : uint8_t { kAbsent, kString, kUnsigned, kNull, kTrue, kFalse, kOther };
  Kind kind = kAbsent;
  std::string text;     // kString
  uint64_t number = 0;  // kUnsigned
};

// The fields of one line, taken as the parser meets them, with no document
// built in between: reading a long history costs the parse and little
// more. A field given twice keeps its last value, as an object would.
class RecordFields final : public nlohmann::json_sax<nlohmann::json> {
 public:
  enum Field {
    kKind, kJob, kName, kTask, kSchedule, kDue, kStart, kEnd, kOutcome, kErrorlevel, kResult, kExit,
    kOutput, kOutputBytes, kOutputCut, kCount
  };

  bool is_object = false;
  FieldValue fields[kCount];
  bool failure_is_object = false;
  FieldValue failure_line;
  FieldValue failure_command;

  bool null() override { return Take(FieldValue::kNull); }
  bool boolean(bool value) override { return Take(value ? FieldValue::kTrue : FieldValue::kFalse); }
  bool number_integer(number_integer_t) override { return Take(FieldValue::kOther); }
  bool number_unsigned(number_unsigned_t value) override {
    if (next_ != nullptr) next_->number = value;
    return Take(FieldValue::kUnsigned);
  }
  bool number_float(number_float_t, const string_t&) override { return Take(FieldValue::kOther); }
  bool string(string_t& value) override {
    if (next_ != nullptr) next_->text = std::move(value);
    return Take(FieldValue::kString);
  }
  bool binary(binary_t&) override { return Take(FieldValue::kOther); }

  bool start_object(std::size_t) override {
    if (depth_ == 0) {
      is_object = true;
    } else if (depth_ == 1 && key_is_failure_) {
      failure_is_object = true;
      failure_line = FieldValue();
      failure_command = FieldValue();
      in_failure_ = true;
    } else {
      Take(FieldValue::kOther);
    }
    next_ = nullptr;
    ++depth_;
    return true;
  }
  bool end_object() override {
    if (--depth_ == 1) in_failure_ = false;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) return false;  // not a record: no need to read on
    Take(FieldValue::kOther);
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool key(string_t& name) override {
    next_ = nullptr;
    key_is_failure_ = false;
    if (depth_ == 1) {
      if (name == "failure") {
        key_is_failure_ = true;
        failure_is_object = false;
      } else {
        next_ = TopField(name);
      }
    } else if (depth_ == 2 && in_failure_) {
      next_ = name == "line" ? &failure_line : name == "command" ? &failure_command : nullptr;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  // The field of a record that `name` names; null for one it does not read.
  FieldValue* TopField(std::string_view name) {
    static constexpr std::string_view kNames[kCount] = {
        "kind",   "job",        "name",   "task",   "schedule",     "due",        "start", "end",
        "outcome", "errorlevel", "result", "exit", "output", "output_bytes", "output_cut"};
    for (int i = 0; i < kCount; ++i) {
      if (name == kNames[i]) return &fields[i];
    }
    return nullptr;
  }

 private:
  // The value the parser met belongs to `next_`, when a field waits for it.
  bool Take(FieldValue::Kind kind) {
    if (next_ != nullptr) next_->kind = kind;
    next_ = nullptr;
    return true;
  }

  int depth_ = 0;
  FieldValue* next_ = nullptr;
  bool key_is_failure_ = false;
  bool in_failure_ = false;
};

// The lines the service writes are plain: no blank, no escape, ASCII,
// unsigned numbers, one nested object (the failure). Such a line is read by
// this scan, several times faster than by the general parser; any other
// line (a name with an accent, a hand-edited or forged line) makes the scan
// give up, and the general parser reads it, with the same result.
class PlainScan {
 public:
  PlainScan(std::string_view line, RecordFields* fields) : line_(line), fields_(fields) {}

  bool Record() {
    if (!Object(1) || at_ != line_.size()) return false;
    fields_->is_object = true;
    return true;
  }

 private:
  // An object at `depth` (1: the record, 2: its failure), with its fields.
  bool Object(int depth) {
    if (!Skip('{')) return false;
    if (Skip('}')) return true;
    do {
      std::string_view name;
      if (!String(&name) || !Skip(':')) return false;
      FieldValue* field = nullptr;
      if (depth == 1 && name == "failure") {
        if (!Peek('{')) return false;
        fields_->failure_is_object = true;
        fields_->failure_line = FieldValue();
        fields_->failure_command = FieldValue();
        if (!Object(2)) return false;
        continue;
      }
      if (depth == 1) {
        field = fields_->TopField(name);
      } else {
        field = name == "line" ? &fields_->failure_line : name == "command" ? &fields_->failure_command : nullptr;
      }
      FieldValue value;
      if (!Value(&value)) return false;
      if (field != nullptr) *field = std::move(value);
    } while (Skip(','));
    return Skip('}');
  }

  bool Value(FieldValue* value) {
    std::string_view text;
    if (Peek('"')) {
      if (!String(&text)) return false;
      value->kind = FieldValue::kString;
      value->text.assign(text);
      return true;
    }
    for (const auto& [word, kind] : {std::pair<std::string_view, FieldValue::Kind>{"null", FieldValue::kNull},
                                     {"true", FieldValue::kTrue},
                                     {"false", FieldValue::kFalse}}) {
      if (line_.substr(at_, word.size()) == word) {
        at_ += word.size();
        value->kind = kind;
        return true;
      }
    }
    // An unsigned number with no leading zero, short enough not to overflow.
    const size_t from = at_;
    while (at_ < line_.size() && line_[at_] >= '0' && line_[at_] <= '9') ++at_;
    const size_t digits = at_ - from;
    if (digits == 0 || digits > 19 || (digits > 1 && line_[from] == '0')) return false;
    uint64_t number = 0;
    for (size_t i = from; i < at_; ++i) number = number * 10 + static_cast<uint64_t>(line_[i] - '0');
    value->kind = FieldValue::kUnsigned;
    value->number = number;
    return true;
  }

  // A string of printable ASCII without escapes, which is its own text.
  bool String(std::string_view* text) {
    if (!Skip('"')) return false;
    const size_t from = at_;
    for (; at_ < line_.size(); ++at_) {
      const unsigned char c = static_cast<unsigned char>(line_[at_]);
      if (c == '"') {
        *text = line_.substr(from, at_ - from);
        ++at_;
        return true;
      }
      if (c == '\\' || c < 0x20 || c >= 0x7F) return false;
    }
    return false;
  }

  bool Peek(char c) const { return at_ < line_.size() && line_[at_] == c; }
  bool Skip(char c) {
    if (!Peek(c)) return false;
    ++at_;
    return true;
  }

  std::string_view line_;
  size_t at_ = 0;
  RecordFields* fields_;
};

bool ReadText(const FieldValue& field, std::string* out) {
  if (field.kind != FieldValue::kString) return false;
  *out = field.text;
  return true;
}

bool ReadUnsigned32(const FieldValue& field, uint32_t* out) {
  if (field.kind != FieldValue::kUnsigned || field.number > UINT32_MAX) return false;
  *out = static_cast<uint32_t>(field.number);
  return true;
}

bool ReadTime(const FieldValue& field, FileTime* out) {
  return field.kind == FieldValue::kString && ParseIsoUtc(field.text, out);
}

// errorlevel and result are unsigned 32-bit values (-1 is 4294967295); null
// when the run had no end of its own.
bool ReadStatus(const FieldValue& field, uint32_t* out, bool* has_status) {
  if (field.kind == FieldValue::kNull) {
    *out = 0;
    *has_status = false;
    return true;
  }
  return ReadUnsigned32(field, out);
}

// The number in `count` digits at `at` of `text`, which is long enough.
bool FieldDigits(std::string_view text, size_t at, size_t count, int* out) {
  uint32_t value = 0;
  if (!ParseDigits(text.substr(at, count), &value)) return false;
  *out = static_cast<int>(value);
  return true;
}

// The output's fields, where they are whole; a name that could lead out of
// the output folder is not one.
void ReadOutput(const RecordFields& fields, RunRecord* r) {
  const FieldValue& bytes = fields.fields[RecordFields::kOutputBytes];
  if (bytes.kind != FieldValue::kUnsigned) return;
  r->output_bytes = bytes.number;
  r->output_cut = fields.fields[RecordFields::kOutputCut].kind == FieldValue::kTrue;
  const FieldValue& name = fields.fields[RecordFields::kOutput];
  if (name.kind == FieldValue::kString && IsRunOutputName(name.text)) r->output = name.text;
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
    case RunOutcome::kNotStarted:
    case RunOutcome::kSkipped: return true;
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
  if (!FieldDigits(text, 0, 4, &year) || !FieldDigits(text, 5, 2, &month) ||
      !FieldDigits(text, 8, 2, &day) || !FieldDigits(text, 11, 2, &hour) ||
      !FieldDigits(text, 14, 2, &minute) || !FieldDigits(text, 17, 2, &second) ||
      !FieldDigits(text, 20, 3, &ms)) {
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
  object["kind"] = KindText(record.kind);
  if (!record.on_start()) object["job"] = record.job;
  if (!record.name.empty()) object["name"] = record.name;
  object["task"] = record.task;
  if (record.of_job()) object["schedule"] = record.schedule;
  object["due"] = IsoUtcText(record.due);
  object["start"] = IsoUtcText(record.start);
  object["end"] = IsoUtcText(record.end);
  object["outcome"] = OutcomeText(record.outcome);
  if (!OutcomeRan(record.outcome) || !record.has_status) {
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
  RecordFields plain;
  RecordFields general;
  const RecordFields* read = &plain;
  if (!PlainScan(line, &plain).Record()) {
    if (!nlohmann::json::sax_parse(line, &general) || !general.is_object) return false;
    read = &general;
  }
  const RecordFields& fields = *read;
  const FieldValue* f = fields.fields;
  RunRecord r;
  std::string kind;
  if (!ReadText(f[RecordFields::kKind], &kind)) return false;
  if (kind == kKindJob) {
    if (!ReadUnsigned32(f[RecordFields::kJob], &r.job) || r.job == 0) return false;
    if (!ReadText(f[RecordFields::kSchedule], &r.schedule)) return false;
  } else if (kind == kKindOnStart) {
    r.kind = RunKind::kOnStart;
  } else if (kind == kKindOnFailure) {
    r.kind = RunKind::kOnFailure;
    if (!ReadUnsigned32(f[RecordFields::kJob], &r.job) || r.job == 0) return false;
  } else {
    return false;
  }
  std::string outcome;
  if (!ReadText(f[RecordFields::kTask], &r.task) || !ReadTime(f[RecordFields::kDue], &r.due) ||
      !ReadTime(f[RecordFields::kStart], &r.start) || !ReadTime(f[RecordFields::kEnd], &r.end) ||
      !ReadText(f[RecordFields::kOutcome], &outcome) ||
      !ReadStatus(f[RecordFields::kErrorlevel], &r.errorlevel, &r.has_status) ||
      !ReadStatus(f[RecordFields::kResult], &r.result, &r.has_status)) {
    return false;
  }
  if (!OutcomeFromText(outcome, &r.outcome)) return false;
  // The fields that later versions added are read where they are whole.
  ReadText(f[RecordFields::kName], &r.name);
  r.has_exit = ReadUnsigned32(f[RecordFields::kExit], &r.exit);
  uint32_t failure_line = 0;
  if (fields.failure_is_object && ReadUnsigned32(fields.failure_line, &failure_line) &&
      ReadText(fields.failure_command, &r.failure_command)) {
    r.failure_line = failure_line;
  }
  ReadOutput(fields, &r);
  if (!OutcomeRan(r.outcome)) r.has_status = false;
  *record = std::move(r);
  return true;
}

}  // namespace tovrin
