#include "front/check_verb.h"

#include <algorithm>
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
#include "front/standard_output.h"
#include "log/log.h"
#include "sched/schedule_preview.h"
#include "sched/wake_preview.h"

namespace tovrin {
namespace {

constexpr std::string_view kUsage =
    "usage: halvo check [-cPATH | --conf-file=PATH] [--steps] "
    "[--next=N] [--wake=YYYY-MM-DDTHH:MM:SS] [--from=YYYY-MM-DDTHH:MM:SS] [--format=log|gnu]\n";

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

bool ApplyNext(TextView value, CheckOptions* options) {
  if (options->next || value.empty() || value.size() > 9) return false;
  uint32_t count = 0;
  for (const char16_t c : value) {
    if (c < u'0' || c > u'9') return false;
    count = count * 10 + (c - u'0');
  }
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
    {u"--conf-file=", true, ApplyConfPath},
    {u"--next=", true, ApplyNext},
    {u"--from=", true, ApplyFrom},
    {u"--wake=", true, ApplyWake},
    {u"--format=", true, ApplyFormat},
    {u"-c", true, ApplyConfPath},
};

// Length of the "DD-MM-YYYY HH:MM:SS - " that begins every entry.
constexpr size_t kStampLength = 22;

// Prints every log entry as one line: the entry's time stamp and text,
// without the separator that goes before entries in the log file; with
// `gnu_file`, the reader's messages as "FILE:LINE: message" instead.
class EntryPrinter : public LogSink {
 public:
  explicit EntryPrinter(std::optional<Text> gnu_file) : gnu_file_(std::move(gnu_file)) {}
  void Write(const char16_t* units, size_t count) override { entry_.append(units, count); }
  void EndEntry() override {
    TextView entry = entry_;
    const TextView separator = LogEntrySeparator();
    if (entry.substr(0, separator.size()) == separator) entry.remove_prefix(separator.size());
    if (!gnu_file_) {
      WriteStandardOutput(Utf16ToUtf8(entry) + "\n");
    } else if (const std::optional<std::string> line =
                   GnuMessageLine(*gnu_file_, entry.substr(std::min(kStampLength, entry.size())), LineNumber)) {
      // The entry is written while the reader still stands on the line
      // that its message quotes.
      WriteStandardOutput(*line + "\n");
    }
    entry_.clear();
    ++entries_;
  }
  int entries() const { return entries_; }

 private:
  std::optional<Text> gnu_file_;
  Text entry_;
  int entries_ = 0;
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
    WriteStandardError("halvo check: bad option '" + Utf16ToUtf8(bad) + "'\n");
    WriteStandardError(kUsage);
    return kCheckBadOption;
  }
  if (!options.conf_path) {
    options.conf_path = ModulePathWithExtension(u".conf");
    if (!options.conf_path) return kCheckNoPath;
  }

  const std::optional<Text> saved_path = ConfPath;
  ConfPath = options.conf_path;
  EntryPrinter printer(options.format == CheckFormat::kGnu ? options.conf_path : std::nullopt);
  OpenLogToSink(&printer);
  const bool read = ReadConfiguration();
  // A warning, not an error in the file: the exit status stays clean.
  const int warnings = read && LogPasswordWarning() ? 1 : 0;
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
  // A clean read logs exactly its first and its last line.
  return read && printer.entries() == 2 + warnings ? kCheckClean : kCheckReported;
}

}  // namespace tovrin
