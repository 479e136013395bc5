/*
 * Turns the command line into one action and the process exit code. The service verbs act through
 * the service manager, while check, status, import, reload and history get the arguments after the
 * verb and return codes of their own. srv and install first fill the global paths with
 * ParseOptions, and these are cleared again before the function returns. The verb is compared in
 * lower case, so START works like start.
 */
#include "front/process_entry.h"

#include <string_view>

#include "base/paths.h"
#include "config/lower_case.h"
#include "front/check_verb.h"
#include "front/import_verb.h"
#include "front/options.h"
#include "front/reload_verb.h"
#include "front/service_install.h"
#include "front/service_manager.h"
#include "front/standard_output.h"
#include "front/status_verb.h"
#include "service/service_host.h"

namespace tovrin {
namespace {

// `halvo help`: every verb with its options. The usage box of a wrong
// command line stays as short as it always was.
constexpr std::string_view kSynopsis =
    "usage:\n"
    "  halvo install [-cPATH | --conf-file=PATH] [-lPATH | --log-file=PATH] [-rPATH | --runs-file=PATH]\n"
    "  halvo uninstall | remove\n"
    "  halvo start\n"
    "  halvo stop\n"
    "  halvo restart | hup\n"
    "  halvo reload [-cPATH | --conf-file=PATH] [--force]\n"
    "  halvo srv [-cPATH | --conf-file=PATH] [-lPATH | --log-file=PATH] [-rPATH | --runs-file=PATH]\n"
    "  halvo check [-cPATH | --conf-file=PATH] [--steps] [--next=N] [--wake=YYYY-MM-DDTHH:MM:SS] "
    "[--from=YYYY-MM-DDTHH:MM:SS] [--format=log|gnu] [--strict]\n"
    "  halvo status [-cPATH | --conf-file=PATH] [-rPATH | --runs-file=PATH] [--failed] [--json]\n"
    "  halvo history [-rPATH | --runs-file=PATH] [--task=NAME] [--job=NAME] [--last=N] [--failed] [--json]\n"
    "  halvo help | --help\n"
    "\n"
    "A path follows its option without a blank: -c\"C:\\My Files\\halvo.conf\", -c/etc/halvo.conf.\n"
    "srv is what the service manager starts; install writes the options it is given into the service's\n"
    "command line. Without -c and -l the files lie beside the executable (.conf, .log); without -r\n"
    "no run history is kept.\n"
    "\n"
    "For more information see 'man tovrin'\n";

}  // namespace

int ProcessEntry(const std::vector<Text>& args) {
  // These values stand for a missing or unknown verb: if no branch below changes them, the usage
  // is shown and 1 returned.
  int code = kBadOption;
  bool show_usage = true;
  if (args.size() >= 2) {
    Text verb = args[1];
    LowerCase(verb.data(), verb.size());
    if (verb == u"help" || verb == u"--help") {
      // The version is joined to the text at compile time, so TOVRIN_VERSION has to be a string
      // literal.
      WriteStandardOutput("tovrin " TOVRIN_VERSION "\n\n");
      WriteStandardOutput(kSynopsis);
      code = 0;
      show_usage = false;
    } else if (verb == u"srv") {
      // A process the service manager started has nobody to close a box.
      code = ParseOptions(args, 2, true);
      show_usage = false;
      // After a bad option or with no default path the dispatcher is not entered, and the code
      // from ParseOptions becomes the exit code.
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
      // No defaults are filled in here: a path not given stays out of the registered command line,
      // and srv works it out when it starts. On a bad option code keeps its first value, which
      // brings up the usage.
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
    } else if (verb == u"import") {
      code = RunImportVerb(std::vector<Text>(args.begin() + 2, args.end()));
      show_usage = false;
    } else if (verb == u"reload") {
      code = RunReloadVerb(std::vector<Text>(args.begin() + 2, args.end()));
      // kReloadNotSent is 1, the same number as kBadOption, so without this a reload that could
      // not be sent would bring up the usage box.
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
