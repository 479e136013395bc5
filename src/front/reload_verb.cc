/*
 * Reads the options, checks the configuration file with the check verb and asks the installed
 * service to reload. A step that fails writes its reason to standard error and returns before the
 * next one, so without --force a file that does not pass keeps the request from being sent.
 */
#include "front/reload_verb.h"

#include <optional>
#include <string>
#include <string_view>

#include "front/check_verb.h"
#include "front/installed_service.h"
#include "front/service_manager.h"
#include "front/standard_output.h"

namespace tovrin {
namespace {

constexpr std::string_view kUsage = "usage: halvo reload [-cPATH | --conf-file=PATH] [--force]\n";

// substr stops at the end of a short text, which then simply differs from the prefix.
bool StartsWith(TextView text, TextView prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

int RunReloadVerb(const std::vector<Text>& arguments) {
  bool force = false;
  std::optional<Text> conf;
  for (const Text& argument : arguments) {
    const TextView arg = argument;
    bool ok = true;
    if (arg == u"--force") {
      ok = !force;
      force = true;
    } else if (StartsWith(arg, u"--conf-file=") || StartsWith(arg, u"-c")) {
      // One of the two prefixes has matched, so arg[1] exists; 12 is the length of "--conf-file=".
      const TextView path = arg.substr(arg[1] == u'c' ? 2 : 12);
      ok = !conf && !path.empty();
      if (ok) conf = Text(path);
    } else {
      ok = false;
    }
    if (!ok) {
      WriteStandardError("halvo reload: bad option '" + Utf16ToUtf8(arg) + "'\n");
      WriteStandardError(kUsage);
      return kReloadBadOption;
    }
  }
  // The empty Text passed as the run history path counts as given, so only the configuration is
  // looked up. The path found picks the file checked here and is not passed on to
  // ReloadInstalledService.
  if (!force) {
    // The file the service will read: its own, unless another is named.
    const LookedUpPaths looked = LookUpPaths(QueryInstalledService(), conf, Text());
    if (!looked.conf) {
      WriteStandardError("halvo reload: no configuration to check; name it with -c\n");
      return kReloadNotSent;
    }
    // Messages as check prints them for editors: FILE:LINE: message.
    if (RunCheckVerb({u"--format=gnu", u"-c" + *looked.conf}) != kCheckClean) {
      WriteStandardError("halvo reload: not sent: the file has errors (halvo reload --force sends it anyway)\n");
      return kReloadRefused;
    }
  }
  std::string why;
  if (!ReloadInstalledService(&why)) {
    WriteStandardError("halvo reload: " + why + "\n");
    return kReloadNotSent;
  }
  WriteStandardOutput("halvo reload: sent; the service's log says whether it took the file\n");
  return kReloadSent;
}

}  // namespace tovrin
