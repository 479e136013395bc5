#include "front/crontab_import.h"

#include <map>

#include "base/text.h"
#include "config/cron_field.h"
#include "config/cron_spec.h"
#include "config/reader_state.h"
#include "front/account_lookup.h"

namespace tovrin {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view SkipBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Takes the word at the start of `*rest` (after blanks) and leaves the text
// after it in `*rest`.
std::string_view TakeWord(std::string_view* rest) {
  std::string_view s = SkipBlanks(*rest);
  size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  *rest = s.substr(end);
  return s.substr(0, end);
}

bool AllOf(std::string_view s, bool (*test)(char)) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!test(c)) return false;
  }
  return true;
}

// A value of a field as cron writes it: decimal digits or a name.
bool IsCronValue(std::string_view s) { return AllOf(s, IsDigit) || AllOf(s, IsLetter); }

// Whether `field` keeps to what cron reads: a list of `*` or a value or a
// range of two, each with an optional decimal step after a `*` or a range.
// The configuration language reads more (hexadecimal, signs, blanks after a
// comma, a step after a single value), and those mean nothing to cron, or
// something else to different crons.
bool IsCronSyntax(std::string_view field, std::string* why) {
  size_t start = 0;
  for (;;) {
    const size_t comma = field.find(',', start);
    std::string_view element = field.substr(start, comma == std::string_view::npos ? comma : comma - start);
    const size_t slash = element.find('/');
    std::string_view range = element.substr(0, slash);
    if (slash != std::string_view::npos) {
      if (!AllOf(element.substr(slash + 1), IsDigit)) {
        *why = "a step is decimal digits";
        return false;
      }
    }
    const size_t dash = range.find('-');
    if (range == "*") {
      // all values
    } else if (dash != std::string_view::npos) {
      if (!IsCronValue(range.substr(0, dash)) || !IsCronValue(range.substr(dash + 1))) {
        *why = "a range is two numbers or names joined by '-'";
        return false;
      }
    } else if (!IsCronValue(range)) {
      *why = "'" + std::string(range) + "' is neither '*', a number nor a name";
      return false;
    } else if (slash != std::string_view::npos) {
      *why = "a step after a single value means different things to different crons; write a range, "
             "such as " + std::string(range) + "-59/" + std::string(element.substr(slash + 1));
      return false;
    }
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

constexpr const char* kFieldNames[5] = {"minute", "hour", "day-of-month", "month", "day-of-week"};
constexpr CronFieldKind kFieldKinds[5] = {CronFieldKind::kMinutes, CronFieldKind::kHours, CronFieldKind::kDays,
                                          CronFieldKind::kMonths, CronFieldKind::kWeekdays};

// The shortcuts that cron knows, as it writes them (lower case only).
constexpr const char* kShortcuts[] = {"@yearly", "@annually", "@monthly", "@weekly",
                                      "@daily",  "@midnight", "@hourly"};

// cron's % rule: the first % that no backslash escapes ends the command and
// starts its standard input; \% is a literal %. Returns the command; `*input`
// tells whether standard input was given.
std::string CommandOf(std::string_view text, bool* input) {
  std::string command;
  *input = false;
  bool escaped = false;
  for (char c : text) {
    if (escaped) {
      // A backslash escapes the one character after it, and only a % loses
      // its backslash.
      if (c == '%') {
        command.back() = '%';
      } else {
        command += c;
      }
      escaped = false;
      continue;
    }
    if (c == '%') {
      *input = true;
      break;
    }
    escaped = c == '\\';
    command += c;
  }
  return command;
}

// The program token of the shell: as it is, or in quotes when it holds a blank.
std::string ShellToken(const std::string& shell) {
  if (shell.find_first_of(" \t") == std::string::npos) return shell;
  return "\"" + shell + "\"";
}

size_t Utf16Length(std::string_view utf8) { return Utf8ToUtf16(utf8).size(); }

class Importer {
 public:
  explicit Importer(CrontabForm form) : form_(form) {}

  void Line(int number, std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos) {
      Problem(number, "it holds a zero byte", "");
      return;
    }
    const std::string_view text = SkipBlanks(line);
    if (text.empty()) {
      out_ += '\n';
      return;
    }
    if (text[0] == '#') {
      out_ += std::string(line) + '\n';
      return;
    }
    if (Variable(number, line, text)) return;
    Entry(number, line, text);
  }

  CrontabImport Finish() {
    if (!reboot_.empty()) {
      out_ += "\n# The @reboot entries, one after the other, each time the service starts.\n";
      out_ += "onstarthalvo {\n" + reboot_ + "}\n";
    }
    CrontabImport result;
    result.configuration = Header() + out_;
    result.problems = std::move(problems_);
    return result;
  }

 private:
  std::string Header() const {
    std::string header =
        "# tovrin configuration imported from a crontab by halvo import.\n"
        "# Each entry is a job named after its line that runs the command with its\n"
        "# shell, as cron did. Like cron, the jobs do not wake the computer\n"
        "# (resumeforrun off) and do not make up runs missed while it was off or\n"
        "# asleep (catchup none).\n";
    if (form_ == CrontabForm::kUser && entries_ != 0) {
      header +=
          "# The crontab names no user: its commands run under the service's account.\n"
          "# To run them as the crontab's owner, add \"appuser NAME\" to each task.\n";
    }
    return header + "\n";
  }

  void Problem(int number, const std::string& reason, std::string_view line) {
    problems_.push_back({number, reason});
    out_ += "# halvo import: line " + std::to_string(number) + " not imported: " + reason + "\n";
    if (!line.empty()) out_ += "# " + std::string(line) + "\n";
  }

  // A variable line, NAME=VALUE with blanks allowed around '=' and the value
  // optionally in quotes; false when the line is none.
  bool Variable(int number, std::string_view line, std::string_view text) {
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '=') ++end;
    const std::string_view name = text.substr(0, end);
    std::string_view rest = SkipBlanks(text.substr(end));
    if (name.empty() || rest.empty() || rest[0] != '=') return false;
    std::string_view value = TrimEnd(SkipBlanks(rest.substr(1)));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
      value = value.substr(1, value.size() - 2);
    }
    const std::string assignment = "# " + std::string(TrimEnd(line)) + "\n";
    if (name == "SHELL") {
      if (value.empty() || value.find('"') != std::string_view::npos) {
        Problem(number, "a shell's path must not be empty nor hold '\"'", line);
        return true;
      }
      shell_ = std::string(value);
      out_ += assignment + "# The entries below run their command with " + shell_ + " -c.\n";
    } else if (name == "MAILTO") {
      out_ += assignment +
              "# tovrin sends no mail: each run's outcome and exit code are in the run\n"
              "# history (halvo history, halvo status) and failures in the log.\n";
    } else if (name == "CRON_TZ" || name == "TZ") {
      out_ += assignment +
              "# tovrin runs every job in the computer's time zone; a job in another time\n"
              "# zone is not supported yet. The times below are read in the computer's zone.\n";
    } else {
      out_ += assignment +
              "# tovrin sets no variables: a program gets the service's environment (under\n"
              "# appuser, with the account's HOME, USER, LOGNAME and SHELL). Set it in the\n"
              "# command (" + std::string(name) + "=... command) where it is needed.\n";
    }
    return true;
  }

  void Entry(int number, std::string_view line, std::string_view text) {
    std::string_view rest = text;
    std::string fields[5];
    std::string crontime;
    bool reboot = false;
    if (text[0] == '@') {
      const std::string word(TakeWord(&rest));
      if (word == "@reboot") {
        reboot = true;
      } else {
        bool known = false;
        for (const char* shortcut : kShortcuts) known = known || word == shortcut;
        if (!known) {
          Problem(number, "unknown shortcut '" + word + "'", line);
          return;
        }
        crontime = word;
      }
    } else {
      for (int i = 0; i < 5; ++i) {
        fields[i] = std::string(TakeWord(&rest));
        if (fields[i].empty()) {
          Problem(number, "it has fewer than five time fields", line);
          return;
        }
        std::string why;
        if (!IsCronSyntax(fields[i], &why)) {
          Problem(number, std::string("bad ") + kFieldNames[i] + " field '" + fields[i] + "': " + why, line);
          return;
        }
        uint64_t set;
        const Text field = Utf8ToUtf16(fields[i]);
        if (ParseNamedCronField(field.c_str(), kFieldKinds[i], &set) == nullptr) {
          Problem(number, std::string("bad ") + kFieldNames[i] + " field '" + fields[i] + "'", line);
          return;
        }
      }
      if (!DayFields(number, line, fields)) return;
      crontime = fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3] + " " + fields[4];
    }
    std::string user;
    if (form_ == CrontabForm::kSystem) {
      user = std::string(TakeWord(&rest));
      if (user.empty()) {
        Problem(number, "no user", line);
        return;
      }
    }
    // The command is the rest of the line after the blanks that end the last
    // field, as cron keeps it.
    const std::string_view command_text = SkipBlanks(rest);
    if (command_text.empty()) {
      Problem(number, "no command", line);
      return;
    }
    bool input = false;
    const std::string command = CommandOf(command_text, &input);
    const std::string run = ShellToken(shell_) + " -c " + QuoteCommandLineArgument(command);
    if (Utf16Length(run) > kMaxValueLength || Utf16Length(crontime) > kMaxValueLength) {
      Problem(number,
              "the command is longer than a configuration line holds (" + std::to_string(kMaxValueLength) +
                  " characters once quoted); put it in a script and run that",
              line);
      return;
    }
    ++entries_;

    // The task's statements, without their indentation.
    std::vector<std::string> body;
    if (!user.empty()) {
      auto known = accounts_.find(user);
      if (known == accounts_.end()) known = accounts_.emplace(user, LookUpAccount(user)).first;
      if (known->second == AccountLookup::kMissing) {
        body.push_back("# The account '" + user + "' does not exist on this computer: the program is");
        body.push_back("# not started (the log says why) until it does.");
      }
      body.push_back("appuser " + user);
    }
    if (input) {
      body.push_back("# cron gave the text after the first unescaped % to the command as its");
      body.push_back("# standard input (each further % a line break); tovrin gives it none.");
      body.push_back("# Write that input into the command, such as: printf 'line\\n' | command");
    }
    body.push_back("runappandwaitforclose " + run);

    if (reboot) {
      out_ += "# line " + std::to_string(number) + ", @reboot: in the on-start task at the end\n";
      out_ += "# " + std::string(line) + "\n";
      reboot_ += "  # line " + std::to_string(number) + "\n";
      for (const std::string& statement : body) reboot_ += "  " + statement + "\n";
      return;
    }
    const std::string name = "cron_" + std::to_string(number);
    out_ += "# " + std::string(line) + "\n";
    out_ += "job " + name + " {\n";
    out_ += "  crontime " + crontime + "\n";
    out_ += "  resumeforrun off\n  catchup none\n";
    out_ += "  task {\n";
    for (const std::string& statement : body) out_ += "    " + statement + "\n";
    out_ += "  }\n}\n";
  }

  // cron takes a day when it matches the day-of-month field AND the
  // day-of-week field if either is written beginning with '*', and when it
  // matches either field otherwise; tovrin judges by the days the fields
  // hold (a field that holds every day leaves the day to the other one).
  // Where the two readings differ, a field that holds every day is written
  // as '*' (same times); the one case that tovrin cannot say is refused.
  bool DayFields(int number, std::string_view line, std::string* fields) {
    uint64_t days;
    uint64_t weekdays;
    const Text dom = Utf8ToUtf16(fields[2]);
    const Text dow = Utf8ToUtf16(fields[4]);
    ParseNamedCronField(dom.c_str(), CronFieldKind::kDays, &days);
    ParseNamedCronField(dow.c_str(), CronFieldKind::kWeekdays, &weekdays);
    const bool day_all = (days & 0xFFFFFFFEu) == 0xFFFFFFFEu;
    const bool weekday_all = (weekdays & 0x7F) == 0x7F;
    const bool star = fields[2][0] == '*' || fields[4][0] == '*';
    if (star) {
      if (day_all || weekday_all) return true;
      Problem(number,
              "cron takes the days that match both the day-of-month and the day-of-week field "
              "here (one begins with '*'), crontime those that match either; write it as two entries",
              line);
      return false;
    }
    if (day_all != weekday_all) {
      // cron: either field, and one holds every day: every day.
      fields[2] = "*";
      fields[4] = "*";
    }
    return true;
  }

  CrontabForm form_;
  std::string shell_ = "/bin/sh";
  std::string out_;
  std::string reboot_;
  std::vector<CrontabProblem> problems_;
  std::map<std::string, AccountLookup> accounts_;  // each user looked up once
  int entries_ = 0;
};

}  // namespace

std::string QuoteCommandLineArgument(std::string_view argument) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // 2n+1 backslashes give n and a literal quote.
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Before the closing quote, 2n backslashes give n and leave it a delimiter.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

CrontabImport ImportCrontab(std::string_view text, CrontabForm form) {
  Importer importer(form);
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    importer.Line(++number, line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return importer.Finish();
}

}  // namespace tovrin
