/*
 * Reads the options of the verbs that show runs, words single cells and lays cells out as a table.
 * Options are accepted according to a mask the caller passes, so a verb can refuse those it has no
 * use for. Callers hand AlignedTable raw text, which it escapes for the terminal before it
 * measures the columns.
 */
#include "front/run_table.h"

#include <cinttypes>
#include <cstdio>

#include "base/local_time.h"
#include "config/lower_case.h"

namespace tovrin {
namespace {

bool StartsWith(TextView text, TextView prefix) { return text.substr(0, prefix.size()) == prefix; }

// Refuses a second value and keeps the first.
bool SetOnce(std::optional<Text>* field, TextView value) {
  if (*field) return false;
  *field = Text(value);
  return true;
}

// Counts the bytes that do not continue a UTF-8 character (10xxxxxx), so the two bytes C3 A4 count
// as one.
size_t Characters(const std::string& utf8) {
  size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::string OutcomeCell(const RunRecord& record) {
  std::string cell(OutcomeText(record.outcome));
  // The exit code is added for kFailed alone, and only if the record has one: an exit of 3 appends
  // " (3)".
  if (record.outcome == RunOutcome::kFailed && record.has_exit) cell += " (" + std::to_string(record.exit) + ")";
  return cell;
}

// With a null record there is no run to judge, and the job is shown without the mark.
std::string JobCell(const RunRecord* record, const std::string& job) {
  return record != nullptr && OutcomeIsFailure(record->outcome) ? "!" + job : job;
}

// Tries each argument against the options whose bit is set in accepted; --json and the run history
// path need no bit. An argument that is unknown, repeated or has an unusable value ends the loop:
// it is copied to bad, and what was read before it stays in options.
bool ParseRunVerbOptions(const std::vector<Text>& arguments, unsigned accepted, RunVerbOptions* options,
                         Text* bad) {
  for (const Text& argument : arguments) {
    const TextView arg = argument;
    bool ok = false;
    if (arg == u"--json") {
      ok = !options->json;
      options->json = true;
    } else if ((accepted & kAcceptsFailed) != 0 && arg == u"--failed") {
      ok = !options->failed;
      options->failed = true;
    } else if ((accepted & kAcceptsOutput) != 0 && arg == u"--output") {
      ok = !options->output;
      options->output = true;
    } else if (StartsWith(arg, u"--runs-file=")) {
      ok = SetOnce(&options->runs_path, arg.substr(12));
    } else if ((accepted & kAcceptsConf) != 0 && StartsWith(arg, u"--conf-file=")) {
      ok = SetOnce(&options->conf_path, arg.substr(12));
    } else if ((accepted & kAcceptsTask) != 0 && StartsWith(arg, u"--task=")) {
      Text name(arg.substr(7));
      // Task names are kept in lower case, as the reader stores them.
      LowerCase(name.data(), name.size());
      ok = !name.empty() && SetOnce(&options->task, name);
    } else if ((accepted & kAcceptsJob) != 0 && StartsWith(arg, u"--job=")) {
      Text name(arg.substr(6));
      // Job names are kept in lower case, as the reader stores them.
      LowerCase(name.data(), name.size());
      ok = !name.empty() && SetOnce(&options->job, name);
    } else if ((accepted & kAcceptsLast) != 0 && StartsWith(arg, u"--last=")) {
      uint32_t count = 0;
      ok = !options->last && ParseDigits(arg.substr(7), &count);
      if (ok) options->last = count;
    } else if (StartsWith(arg, u"-r")) {
      // An empty path is accepted here, whereas an empty --task or --job is refused.
      ok = SetOnce(&options->runs_path, arg.substr(2));
    } else if ((accepted & kAcceptsConf) != 0 && StartsWith(arg, u"-c")) {
      ok = SetOnce(&options->conf_path, arg.substr(2));
    }
    if (!ok) {
      *bad = argument;
      return false;
    }
  }
  return true;
}

std::string LocalTimeText(FileTime utc, bool milliseconds) {
  SystemTime t;
  // A time of 0 stands for no time and gives an empty text, as does a failed conversion.
  if (utc == 0 || !UtcToLocal(utc, &t)) return "";
  char text[48];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year}, unsigned{t.month},
                unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
  std::string out = text;
  if (milliseconds) {
    std::snprintf(text, sizeof text, ".%03u", unsigned{t.milliseconds});
    out += text;
  }
  return out;
}

// A tick is 100 ns, so 10,000 make a millisecond, and what is left over is cut off, not rounded.
// The longer the time, the coarser the form: 15,000,000 ticks give 1.500s, 90 seconds 1m30s, 3725
// seconds 1h02m05s and 90,000 seconds 1d01h.
std::string DurationText(FileTime ticks) {
  std::string sign;
  if (ticks < 0) {
    sign = "-";
    ticks = -ticks;
  }
  const int64_t ms = ticks / 10'000;
  const int64_t s = ms / 1000;
  char text[48];
  if (s < 60) {
    std::snprintf(text, sizeof text, "%" PRId64 ".%03" PRId64 "s", s, ms % 1000);
  } else if (s < 3600) {
    std::snprintf(text, sizeof text, "%" PRId64 "m%02" PRId64 "s", s / 60, s % 60);
  } else if (s < 86400) {
    std::snprintf(text, sizeof text, "%" PRId64 "h%02" PRId64 "m%02" PRId64 "s", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%" PRId64 "d%02" PRId64 "h", s / 86400, s / 3600 % 24);
  }
  return sign + text;
}

std::string TerminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // C2 80 to C2 9F are the UTF-8 forms of the control characters U+0080 to U+009F, which some
    // terminals obey like escape sequences.
    const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (byte < 0x20 || byte == 0x7F) {
      // The escape character, byte 1B, comes out as the four characters \x1b.
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else if (c1) {
      const auto code = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out += kHex[code >> 4];
      out += kHex[code & 15];
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string AlignedTable(const std::vector<std::vector<std::string>>& raw_rows) {
  // Cells come from the history and the configuration, which another
  // program may have written: no escape sequence of theirs reaches the
  // terminal, and no line feed of theirs makes a row.
  std::vector<std::vector<std::string>> rows;
  rows.reserve(raw_rows.size());
  for (const auto& raw : raw_rows) {
    std::vector<std::string>& row = rows.emplace_back();
    row.reserve(raw.size());
    for (const std::string& cell : raw) row.push_back(TerminalSafe(cell));
  }
  // Measured after the escaping, since an escaped control byte takes four characters instead of
  // one.
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Characters(row[c]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // The width is the largest in its column, so the subtraction cannot go below zero; two more
      // blanks part the columns. With "ab" and "a" in one column, "a" is followed by three blanks.
      if (c + 1 < row.size()) line.append(widths[c] - Characters(row[c]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace tovrin
