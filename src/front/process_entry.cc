#include "front/process_entry.h"

#include "base/paths.h"
#include "config/lower_case.h"
#include "front/check_verb.h"
#include "front/options.h"
#include "front/service_install.h"
#include "front/service_manager.h"
#include "front/status_verb.h"
#include "service/service_host.h"

namespace tovrin {

int ProcessEntry(const std::vector<Text>& args) {
  int code = kBadOption;
  bool show_usage = true;
  if (args.size() >= 2) {
    Text verb = args[1];
    LowerCase(verb.data(), verb.size());
    if (verb == u"srv") {
      // A process the service manager started has nobody to close a box.
      code = ParseOptions(args, 2, true);
      show_usage = false;
      if (code == kOptionsAccepted) {
        RunServiceDispatcher();
        code = ServiceExitCode();
      }
    } else if (verb == u"start") {
      ControlInstalledService(kServiceStart);
      code = 0;
    } else if (verb == u"restart" || verb == u"hup") {
      ControlInstalledService(kServiceStart | kServiceStop);
      code = 0;
    } else if (verb == u"stop") {
      ControlInstalledService(kServiceStop);
      code = 0;
    } else if (verb == u"install") {
      if (ParseOptions(args, 2, false) == kOptionsAccepted) {
        InstallService(true);
        code = 0;
      }
    } else if (verb == u"uninstall" || verb == u"remove") {
      InstallService(false);
      code = 0;
    } else if (verb == u"check") {
      code = RunCheckVerb(std::vector<Text>(args.begin() + 2, args.end()));
      show_usage = false;
    } else if (verb == u"status") {
      code = RunStatusVerb(std::vector<Text>(args.begin() + 2, args.end()));
      show_usage = false;
    } else if (verb == u"history") {
      code = RunHistoryVerb(std::vector<Text>(args.begin() + 2, args.end()));
      show_usage = false;
    }
  }
  ConfPath.reset();
  LogPath.reset();
  RunsPath.reset();
  if (code == kBadOption && show_usage) ShowMessage(UsageText(), MessageKind::kUsage);
  return code;
}

}  // namespace tovrin
