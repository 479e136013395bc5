#include "front/check_verb.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "base/local_time.h"
#include "base/paths.h"
#include "config/config_listing.h"
#include "config/configuration.h"
#include "config/password_warning.h"
#include "config/report.h"
#include "base/module_path.h"
#include "front/gnu_message.h"
#include "front/options.h"
#include "front/standard_output.h"
#include "log/log.h"
#include "sched/schedule_preview.h"
#include "sched/wake_preview.h"

namespace tovrin {
namespace {

constexpr std::string_view kUsage =
    "usage: halvo check [-cPATH | --conf-file=PATH] [--steps] "
    "[--next=N] [--wake=YYYY-MM-DDTHH:MM:SS] [--from=YYYY-MM-DDTHH:MM:SS] [--format=log|gnu] [--strict]\n";

// One row per option. A row with a value matches every argument that
// begins with its name and hands the rest of the argument over; one
// without matches the whole argument. The first row that matches wins.
struct CheckOptionRow {
  const char16_t* name;
  bool takes_value;
  bool (*apply)(TextView value, CheckOptions* options);  // false: given twice or bad
};

bool ApplyConfPath(TextView value, CheckOptions* options) {
  if (options->conf_path) return false;
  options->conf_path = Text(value);
  return true;
}

bool ApplySteps(TextView, CheckOptions* options) {
  if (options->steps) return false;
  options->steps = true;
  return true;
}

bool ApplyStrict(TextView, CheckOptions* options) {
  if (options->strict) return false;
  options->strict = true;
  return true;
}

bool ApplyNext(TextView value, CheckOptions* options) {
  uint32_t count = 0;
  if (options->next || !ParseDigits(value, &count)) return false;
  options->next = count;
  return true;
}

bool ApplyFrom(TextView value, CheckOptions* options) {
  FileTime from;
  if (options->from || !ParseLocalDateTime(value, &from)) return false;
  options->from = from;
  return true;
}

bool ApplyWake(TextView value, CheckOptions* options) {
  FileTime wake;
  if (options->wake || !ParseLocalDateTime(value, &wake)) return false;
  options->wake = wake;
  return true;
}

bool ApplyFormat(TextView value, CheckOptions* options) {
  if (options->format) return false;
  if (value == u"log") {
    options->format = CheckFormat::kLog;
  } else if (value == u"gnu") {
    options->format = CheckFormat::kGnu;
  } else {
    return false;
  }
  return true;
}

constexpr CheckOptionRow kCheckOptionRows[] = {
    {u"--steps", false, ApplySteps},
    {u"--strict", false, ApplyStrict},
    {u"--conf-file=", true, ApplyConfPath},
    {u"--next=", true, ApplyNext},
    {u"--from=", true, ApplyFrom},
    {u"--wake=", true, ApplyWake},
    {u"--format=", true, ApplyFormat},
    {u"-c", true, ApplyConfPath},
};

// Length of the "DD-MM-YYYY HH:MM:SS - " that begins every entry.
constexpr size_t kStampLength = 22;

// Prints what the read reports. Log entries (the lines that open and close
// the read, a file that cannot be read, the password warning) come in as
// entries; the reader's errors, warnings and hints as diagnostics. Errors
// and their hints are printed as they come; warnings after the read, in
// line order. In the log form each is a log entry, in the gnu form a
// "FILE:LINE: [warning: |note: ]message" line.
class CheckPrinter : public LogSink, public DiagnosticSink {
 public:
  explicit CheckPrinter(std::optional<Text> gnu_file) : gnu_file_(std::move(gnu_file)) {}

  // The log's side.
  void Write(const char16_t* units, size_t count) override { entry_.append(units, count); }
  void EndEntry() override {
    TextView entry = entry_;
    const TextView separator = LogEntrySeparator();
    if (entry.substr(0, separator.size()) == separator) entry.remove_prefix(separator.size());
    if (!gnu_file_) {
      WriteStandardOutput(Utf16ToUtf8(entry) + "\n");
    } else if (const std::optional<std::string> line =
                   GnuMessageLine(*gnu_file_, entry.substr(std::min(kStampLength, entry.size())), 0)) {
      WriteStandardOutput(*line + "\n");
    }
    entry_.clear();
  }

  // The reader's side.
  bool WantsNotes() const override { return true; }
  void Report(const Diagnostic& diagnostic) override {
    switch (diagnostic.severity) {
      case Severity::kError:
        ++errors_;
        if (diagnostic.line == 0) file_error_ = true;
        if (gnu_file_) {
          PrintGnu(diagnostic.line, "", diagnostic.text);
        } else {
          LogWriter({u"  ", diagnostic.text});
        }
        break;
      case Severity::kHint:
        if (gnu_file_) {
          PrintGnu(diagnostic.line, "note: ", diagnostic.text);
        } else {
          LogWriter({u"    hint: ", diagnostic.text});
        }
        break;
      case Severity::kWarning:
        warnings_.push_back({diagnostic.line, Text(diagnostic.text)});
        break;
    }
  }

  /// Whether an error was about the whole file (it gave no statement):
  /// what follows from it goes unsaid.
  bool file_error() const { return file_error_; }

  /// A warning about the whole file (line 0) or one of its lines.
  void AddWarning(int32_t line, Text text) { warnings_.push_back({line, std::move(text)}); }

  /// Prints the warnings, in line order; the log's entries while it still
  /// goes to this printer.
  void PrintWarnings() {
    std::stable_sort(warnings_.begin(), warnings_.end(),
                     [](const Warning& a, const Warning& b) { return SortKey(a) < SortKey(b); });
    for (const Warning& warning : warnings_) {
      if (gnu_file_) {
        PrintGnu(warning.line, "warning: ", warning.text);
      } else if (warning.line > 0) {
        LogWriter({u"  ", u"warning in line", warning.line, u": ", warning.text});
      } else {
        LogWriter({u"  ", u"warning: ", warning.text});
      }
    }
  }

  uint32_t errors() const { return errors_; }
  size_t warnings() const { return warnings_.size(); }

 private:
  struct Warning {
    int32_t line;
    Text text;
  };
  // Those about the whole file come last.
  static int32_t SortKey(const Warning& warning) { return warning.line > 0 ? warning.line : INT32_MAX; }

  void PrintGnu(int32_t line, std::string_view kind, TextView text) const {
    std::string out = Utf16ToUtf8(*gnu_file_) + ":";
    if (line > 0) out += std::to_string(line) + ":";
    out += " ";
    out += kind;
    out += Utf16ToUtf8(text);
    WriteStandardOutput(out + "\n");
  }

  std::optional<Text> gnu_file_;
  Text entry_;
  uint32_t errors_ = 0;
  bool file_error_ = false;
  std::vector<Warning> warnings_;
};

}  // namespace

bool ParseCheckOptions(const std::vector<Text>& arguments, CheckOptions* options, Text* bad) {
  for (const Text& argument : arguments) {
    bool matched = false;
    for (const CheckOptionRow& row : kCheckOptionRows) {
      const TextView name = row.name;
      const bool match = row.takes_value ? TextView(argument).substr(0, name.size()) == name
                                         : argument == name;
      if (!match) continue;
      matched = row.apply(TextView(argument).substr(name.size()), options);
      break;
    }
    if (!matched) {
      *bad = argument;
      return false;
    }
  }
  return true;
}

int RunCheckVerb(const std::vector<Text>& arguments) {
  CheckOptions options;
  Text bad;
  if (!ParseCheckOptions(arguments, &options, &bad)) {
    WriteStandardError("halvo check: bad option '" + Utf16ToUtf8(bad) + "'" + BlankAfterOptionNote(arguments, bad) + "\n");
    WriteStandardError(kUsage);
    return kCheckBadOption;
  }
  if (!options.conf_path) {
    options.conf_path = ModulePathWithExtension(u".conf");
    if (!options.conf_path) return kCheckNoPath;
  }

  const std::optional<Text> saved_path = ConfPath;
  ConfPath = options.conf_path;
  CheckPrinter printer(options.format == CheckFormat::kGnu ? options.conf_path : std::nullopt);
  OpenLogToSink(&printer);
  SetDiagnosticSink(&printer);
  const bool read = ReadConfiguration();
  SetDiagnosticSink(nullptr);
  // The service writes this one itself, after the read; a warning too.
  const bool password_warning = read && LogPasswordWarning();
  if (read && !printer.file_error() && PreviewSchedule(TheConfiguration, 1, options.from ? *options.from : CurrentUtc()).empty()) {
    printer.AddWarning(0, u"no job has a time left: the service would log 'No more jobs.' and stop at once");
  }
  printer.PrintWarnings();
  OpenLogToSink(nullptr);
  ConfPath = saved_path;

  if (read && options.steps) WriteStandardOutput(Utf16ToUtf8(ConfigurationListing(TheConfiguration)));
  if (read && options.next) {
    const FileTime from = options.from ? *options.from : CurrentUtc();
    for (const Text& line : PreviewSchedule(TheConfiguration, *options.next, from)) {
      WriteStandardOutput(Utf16ToUtf8(line) + "\n");
    }
  }
  if (read && options.wake) {
    const FileTime from = options.from ? *options.from : CurrentUtc();
    for (const Text& line : PreviewWake(TheConfiguration, from, *options.wake)) {
      WriteStandardOutput(Utf16ToUtf8(line) + "\n");
    }
  }
  FreeConfiguration();
  const bool warned = password_warning || printer.warnings() > 0;
  return read && printer.errors() == 0 && !(options.strict && warned) ? kCheckClean : kCheckReported;
}

}  // namespace tovrin
