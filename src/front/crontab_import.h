// `halvo import`: a crontab turned into a configuration with the same jobs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

/// The form of the crontab: a user's (five fields and the command), or the
/// system's (/etc/crontab, /etc/cron.d: a user column before the command).
enum class CrontabForm { kUser, kSystem };

/// A line that could not be imported: its number and why.
struct CrontabProblem {
  int line = 0;
  std::string reason;
};

struct CrontabImport {
  std::string configuration;              // UTF-8, one statement a line
  std::vector<CrontabProblem> problems;   // kept in the configuration as comments
};

/// Returns `argument` quoted so that the command-line splitter of the
/// launcher gives it back exactly, as one argument: in double quotes, with
/// a backslash before each '"' and the backslashes that precede one doubled.
std::string QuoteCommandLineArgument(std::string_view argument);

/// Reads the crontab `text` (UTF-8 or any bytes; lines end with LF, a CR
/// before it is dropped) and writes a configuration in which each entry is
/// a job named cron_LINE that runs the command with the entry's shell as
/// cron runs it, @reboot entries the on-start task, variable lines and
/// comments comments. The accounts of the user column are looked up, and one
/// that does not exist gets a comment.
CrontabImport ImportCrontab(std::string_view text, CrontabForm form);

}  // namespace tovrin
