/*
 * Works out which configuration and history paths to read from what is known of the installed
 * service. ExecStartOfUnit takes the command line out of a systemd unit, PathsOfCommandLine splits
 * such a line into its program and path options, and LookUpPaths fills the gaps in what the caller
 * gave. It also words where the filled-in paths came from. None of these functions keeps state
 * between calls.
 */
#include "front/installed_service.h"

#include <vector>

#include "base/module_path.h"
#include "front/runs_path.h"

namespace tovrin {

// The switch has no default, so compilers that check enum switches can warn when a state is added
// without a text.
std::string_view ServiceStateText(ServiceState state) {
  switch (state) {
    case ServiceState::kNotInstalled: return "not installed";
    case ServiceState::kStopped: return "stopped";
    case ServiceState::kStarting: return "starting";
    case ServiceState::kRunning: return "running";
    case ServiceState::kStopping: return "stopping";
    case ServiceState::kNotKnown: break;
  }
  return "not known";
}

ServicePaths PathsOfCommandLine(TextView command_line) {
  std::vector<Text> words;
  Text word;
  bool in_word = false;
  bool quoted = false;
  for (const char16_t c : command_line) {
    // A quote toggles quoting without ending the word, so -c"C:\My Files\a.conf" is one word whose
    // path keeps its blank. Setting in_word makes "" an empty word instead of nothing.
    if (c == u'"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == u' ' || c == u'\t') && !quoted) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));

  ServicePaths paths;
  if (!words.empty()) paths.program = words[0];
  const struct {
    TextView name;
    std::optional<Text> ServicePaths::*path;
  } options[] = {
      {u"--conf-file=", &ServicePaths::conf}, {u"--log-file=", &ServicePaths::log},
      {u"--runs-file=", &ServicePaths::runs}, {u"-c", &ServicePaths::conf},
      {u"-l", &ServicePaths::log},            {u"-r", &ServicePaths::runs},
  };
  // Starts at 1 because word 0 is the program.
  for (size_t i = 1; i < words.size(); ++i) {
    const TextView w = words[i];
    for (const auto& option : options) {
      if (w.substr(0, option.name.size()) != option.name) continue;
      // The path is the rest of the same word, as in -cPATH, and the first one given wins over
      // later ones, whether short or long.
      if (!(paths.*option.path)) paths.*option.path = Text(w.substr(option.name.size()));
      break;
    }
  }
  return paths;
}

std::optional<Text> ExecStartOfUnit(std::string_view unit) {
  constexpr std::string_view kKey = "ExecStart=";
  size_t at = 0;
  while (at < unit.size()) {
    size_t end = unit.find('\n', at);
    if (end == std::string_view::npos) end = unit.size();
    const std::string_view line = unit.substr(at, end - at);
    if (line.substr(0, kKey.size()) == kKey) {
      std::string exec;
      const std::string_view value = line.substr(kKey.size());
      for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Only a doubled character is reduced, so 50%% becomes 50% while a single % stays.
        // Skipping the second one keeps %%%% from shrinking to less than %%.
        const bool doubled = (c == '%' || c == '$' || c == '\\') && i + 1 < value.size() && value[i + 1] == c;
        exec += c;
        if (doubled) ++i;
      }
      return Utf8ToUtf16(exec);
    }
    at = end + 1;
  }
  return std::nullopt;
}

LookedUpPaths LookUpPaths(const InstalledService& service, std::optional<Text> conf, std::optional<Text> runs) {
  LookedUpPaths looked;
  // An empty but set path counts as given: the history verb passes an empty conf so that only runs
  // is looked up.
  const bool given = conf && runs;
  if (service.command_line && !given) {
    const ServicePaths paths = PathsOfCommandLine(*service.command_line);
    if (!conf) conf = paths.conf;
    // Reached only when neither the caller nor the command line named a configuration; it must
    // follow the line above, or it would override the service's own -c.
    if (!conf && !paths.program.empty()) conf = paths.program.substr(0, ExtensionStart(paths.program)) + u".conf";
    if (!runs) runs = paths.runs;
    looked.where = "paths of the installed service, from " + Utf16ToUtf8(service.source);
  } else if (!given) {
    looked.where = service.state == ServiceState::kNotInstalled ? "default paths: no service installed"
                                                                : "default paths: the service manager did not answer";
  }
  // These defaults also serve a service whose command line lacks the path, such as one registered
  // without -r.
  looked.conf = conf ? conf : ModulePathWithExtension(u".conf");
  looked.runs = runs ? runs : DefaultRunsPath();
  return looked;
}

}  // namespace tovrin
