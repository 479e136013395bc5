#include "front/systemd_unit.h"

#include "front/service_settings.h"

namespace tovrin {

std::string SystemdUnitText(TextView command_line) {
  std::string exec;
  for (char c : Utf16ToUtf8(command_line)) {
    // A path must reach the service as written, not as a specifier or a
    // variable reference.
    if (c == '%') {
      exec += "%%";
    } else if (c == '$') {
      exec += "$$";
    } else if (c == '\\') {
      exec += "\\\\";
    } else {
      exec += c;
    }
  }
  return "[Unit]\n"
         "Description=" + Utf16ToUtf8(kServiceDescription) + "\n"
         "\n"
         "[Service]\n"
         "Type=notify\n"
         "ExecStart=" + exec + "\n"
         // "systemctl reload" (and "halvo reload"): the service reads its
         // file again and keeps running.
         "ExecReload=/bin/kill -HUP $MAINPID\n"
         // A crash (a PAM module, say) brings the service back; the end after
         // "No more jobs." exits with 0 and stays.
         "Restart=on-failure\n"
         // Programs that tasks started are not part of the service: a stop
         // ends the service's own process and leaves them running.
         "KillMode=process\n"
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
}

}  // namespace tovrin
