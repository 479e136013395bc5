// Prints the systemd unit of the Debian package: the unit that "halvo
// install" writes, for the packaged paths, so that the two never drift apart.
#include <cstdio>
#include <optional>
#include <string>

#include "base/paths.h"
#include "front/service_install.h"
#include "front/systemd_unit.h"

int main() {
  using namespace tovrin;
  ConfPath = Text(u"/etc/tovrin/halvo.conf");
  LogPath = Text(u"/var/log/tovrin/halvo.log");
  RunsPath = Text(u"/var/lib/tovrin/halvo.runs.jsonl");
  const std::optional<Text> line = BuildServiceCommandLine(u"/usr/sbin/halvo");
  if (!line) return 1;
  std::string unit = SystemdUnitText(*line);
  // Where to read about the service, for "systemctl status" and "systemctl help".
  const size_t end_of_unit_section = unit.find("\n\n[Service]");
  if (end_of_unit_section == std::string::npos) return 1;
  unit.insert(end_of_unit_section + 1, "Documentation=man:tovrin(8) man:halvo.conf(5)\n");
  return std::fwrite(unit.data(), 1, unit.size(), stdout) == unit.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
