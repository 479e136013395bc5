#include "front/service_install.h"

#include "base/paths.h"
#include "base/module_path.h"
#include "front/service_manager.h"

namespace tovrin {

std::optional<Text> BuildServiceCommandLine(TextView executable) {
  Text line = u"\"";
  line.append(executable);
  line.append(u"\" srv");
  if (ConfPath) line.append(u" -c\"").append(*ConfPath).append(u"\"");
  if (LogPath) line.append(u" -l\"").append(*LogPath).append(u"\"");
  // Refused rather than cut: a cut line would start the service with
  // another file than the administrator named.
  if (line.size() + 1 > kCommandLineUnits) return std::nullopt;
  return line;
}

void InstallService(bool install) {
  bool done = false;
  if (install) {
    const std::optional<Text> executable = ExecutablePath();
    const std::optional<Text> line = executable ? BuildServiceCommandLine(*executable) : std::nullopt;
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
