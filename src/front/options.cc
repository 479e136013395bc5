/*
 * Reads the path options into the globals ConfPath, LogPath and RunsPath, and words a hint for a
 * path split from its option by a blank. A path already set counts as given, so the three must be
 * empty before ParseOptions runs. A bad option returns at once and leaves the paths read so far in
 * place, so the caller has to reset them.
 */
#include "front/options.h"

#include "base/paths.h"
#include "base/module_path.h"

namespace tovrin {
namespace {

bool StartsWith(const Text& text, TextView prefix) {
  return text.size() >= prefix.size() && TextView(text).substr(0, prefix.size()) == prefix;
}

}  // namespace

int ParseOptions(const std::vector<Text>& args, size_t first, bool fill_defaults) {
  static constexpr TextView kConfLong = u"--conf-file=";
  static constexpr TextView kLogLong = u"--log-file=";
  static constexpr TextView kRunsLong = u"--runs-file=";
  for (size_t i = first; i < args.size(); ++i) {
    const Text& arg = args[i];
    if (arg.empty() || arg[0] != u'-') return kBadOption;
    // The short forms are told by their second character alone.
    if (!ConfPath) {
      if (arg.size() >= 2 && arg[1] == u'c') {
        ConfPath = arg.substr(2);
        continue;
      }
      if (StartsWith(arg, kConfLong)) {
        ConfPath = arg.substr(kConfLong.size());
        continue;
      }
    }
    const bool runs_short = arg.size() >= 2 && arg[1] == u'r';
    if (runs_short || StartsWith(arg, kRunsLong)) {
      if (RunsPath) return kBadOption;
      RunsPath = arg.substr(runs_short ? 2 : kRunsLong.size());
      continue;
    }
    // A second -c or --conf-file also arrives here, as the conf block is skipped once ConfPath is
    // set, and ends as a bad option: -ca -cb returns kBadOption with ConfPath still "a".
    if (LogPath) return kBadOption;
    if (arg.size() >= 2 && arg[1] == u'l') {
      LogPath = arg.substr(2);
    } else if (StartsWith(arg, kLogLong)) {
      LogPath = arg.substr(kLogLong.size());
    } else {
      return kBadOption;
    }
  }
  if (!fill_defaults) return kOptionsAccepted;
  // An empty path, as from a bare -c, counts as given and gets no default.
  if (!ConfPath) {
    ConfPath = ModulePathWithExtension(u".conf");
    if (!ConfPath) return kNoDefaultPath;
  }
  if (!LogPath) {
    LogPath = ModulePathWithExtension(u".log");
    if (!LogPath) return kNoDefaultPath;
  }
  return kOptionsAccepted;
}

std::string BlankAfterOptionNote(const std::vector<Text>& arguments, const Text& bad) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    // For "-c good.conf" ParseOptions takes -c as an empty path and fails on good.conf; this loop
    // looks for that pair.
    if (arguments[i] != bad || bad.empty() || bad[0] == u'-') continue;
    const Text& before = arguments[i - 1];
    if (before == u"-c" || before == u"-l" || before == u"-r") {
      return ": no blank between " + Utf16ToUtf8(before) + " and the path";
    }
  }
  return "";
}

}  // namespace tovrin
