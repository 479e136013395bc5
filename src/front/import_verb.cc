/*
 * Turns a crontab into configuration text: the arguments choose its form and source, the whole
 * input is read into memory, and ImportCrontab converts it. The configuration goes to standard
 * output and complaints go to standard error, so the output can be redirected alone. Bad options
 * and unreadable input end the verb before anything reaches standard output.
 */
#include "front/import_verb.h"

#include <cstdio>
#include <optional>
#include <string>

#include "base/file.h"
#include "config/config_text.h"
#include "front/crontab_import.h"
#include "front/standard_output.h"

namespace tovrin {
namespace {

constexpr std::string_view kUsage = "usage: halvo import [--system] [FILE | -]\n";

// A count of 0 from fread means either the end or an error, and ferror tells them apart; empty
// input counts as read.
bool ReadStandardInput(std::string* bytes) {
  char buffer[65536];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, stdin)) != 0) bytes->append(buffer, count);
  return std::ferror(stdin) == 0;
}

}  // namespace

int RunImportVerb(const std::vector<Text>& arguments) {
  CrontabForm form = CrontabForm::kUser;
  std::optional<Text> path;
  bool system_given = false;
  // A second --system or a second file falls through to the bad option branch. An empty argument
  // is taken as a path, and testing for it first keeps argument[0] valid.
  for (const Text& argument : arguments) {
    if (argument == u"--system" && !system_given) {
      form = CrontabForm::kSystem;
      system_given = true;
    } else if (!path && (argument == u"-" || argument.empty() || argument[0] != u'-')) {
      path = argument;
    } else {
      WriteStandardError("halvo import: bad option '" + Utf16ToUtf8(argument) + "'\n");
      WriteStandardError(kUsage);
      return kImportBadOption;
    }
  }
  std::string bytes;
  const bool from_input = !path || *path == u"-";
  const std::string name = from_input ? std::string("standard input") : Utf16ToUtf8(*path);
  if (!(from_input ? ReadStandardInput(&bytes) : File::ReadAll(*path, &bytes))) {
    WriteStandardError("halvo import: " + name + " cannot be read\n");
    return kImportUnreadable;
  }
  const CrontabImport result = ImportCrontab(bytes, form);
  // Written even when some lines had problems, so kImportProblems still comes with a
  // configuration.
  WriteStandardOutput(ConfigurationBytes(result.configuration));
  for (const CrontabProblem& problem : result.problems) {
    WriteStandardError("halvo import: " + name + ":" + std::to_string(problem.line) + ": " + problem.reason +
                       "\n");
  }
  return result.problems.empty() ? kImportDone : kImportProblems;
}

}  // namespace tovrin
