#include "front/service_install.h"

#include <utility>

#include "base/absolute_path.h"
#include "base/paths.h"
#include "base/module_path.h"
#include "front/runs_path.h"
#include "front/service_manager.h"

namespace tovrin {

std::optional<Text> BuildServiceCommandLine(TextView executable) {
  Text line = u"\"";
  line.append(executable);
  line.append(u"\" srv");
  if (ConfPath) line.append(u" -c\"").append(*ConfPath).append(u"\"");
  if (LogPath) line.append(u" -l\"").append(*LogPath).append(u"\"");
  if (RunsPath) line.append(u" -r\"").append(*RunsPath).append(u"\"");
  // Refused rather than cut: a cut line would start the service with
  // another file than the administrator named.
  if (line.size() + 1 > kCommandLineUnits) return std::nullopt;
  return line;
}

bool MakePathsAbsolute() {
  for (std::optional<Text>* path : {&ConfPath, &LogPath, &RunsPath}) {
    if (!*path) continue;
    std::optional<Text> absolute = AbsolutePath(**path);
    if (!absolute) return false;
    *path = std::move(absolute);
  }
  return true;
}

void InstallService(bool install) {
  bool done = false;
  if (install) {
    // An installed service keeps a history without being asked, unless the
    // default's path would make the command line too long: the service is
    // then installed as it always was, without one.
    const bool runs_given = RunsPath.has_value();
    if (!runs_given) RunsPath = DefaultRunsPath();
    // The service runs in the service manager's folder, not in this one: a
    // relative path would name another file there.
    const std::optional<Text> executable = MakePathsAbsolute() ? ExecutablePath() : std::nullopt;
    std::optional<Text> line = executable ? BuildServiceCommandLine(*executable) : std::nullopt;
    if (executable && !line && !runs_given) {
      RunsPath.reset();
      line = BuildServiceCommandLine(*executable);
    }
    done = line && RegisterService(*line);
  } else {
    done = UnregisterService();
  }
  Text message = u"halvo";
  if (!done) message += u" not";
  message += install ? u" " : u" un";
  message += u"installed";
  ShowMessage(message, done ? MessageKind::kSuccess : MessageKind::kFailure);
}

Text UsageText() {
  return u"tovrin " + Widen(TOVRIN_VERSION) +
         u"\r\n\r\nusage:\r\nhalvo install | uninstall | start | restart | stop\r\n\r\n"
         u"For more information see 'man tovrin'";
}

}  // namespace tovrin
