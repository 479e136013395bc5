// What the service manager knows of the installed service: whether it is
// installed and runs, and the command line it was registered with, whose
// paths "status" and "history" read when not told otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"

namespace tovrin {

enum class ServiceState {
  kNotInstalled,
  kStopped,
  kStarting,
  kRunning,
  kStopping,
  kNotKnown,  // the service manager did not answer
};

/// "not installed", "stopped", "starting", "running", "stopping", "not known".
std::string_view ServiceStateText(ServiceState state);

struct InstalledService {
  ServiceState state = ServiceState::kNotKnown;
  std::optional<Text> command_line;  // as registered; nothing when none was read
  Text source;                       // where it was read: the manager, or the unit file
};

/// Asks this machine's service manager. Windows: the service control manager
/// (QueryServiceStatus, QueryServiceConfigW). Linux: the unit that
/// systemctl would start, halvo install's in /etc/systemd/system before the
/// package's in /lib/systemd/system, and `systemctl is-active`.
InstalledService QueryInstalledService();

/// The paths a registered command line gives the service.
struct ServicePaths {
  Text program;
  std::optional<Text> conf;
  std::optional<Text> log;
  std::optional<Text> runs;
};

/// Reads the -c, -l and -r paths (and their long forms) of `command_line`
/// as install writes it: words apart by blanks, double quotes around a
/// word or a part of one, the program first.
ServicePaths PathsOfCommandLine(TextView command_line);

/// Returns the command line of a systemd unit's ExecStart= line in `unit`
/// (the specifiers %% and $$ and the escaped backslash undone); nothing
/// when the unit has none.
std::optional<Text> ExecStartOfUnit(std::string_view unit);

/// The paths "status" and "history" read, and what they say about them.
struct LookedUpPaths {
  std::optional<Text> conf;  // nothing when no default could be had
  std::optional<Text> runs;
  /// Where the paths that were not given came from, for the last line:
  /// empty when both were given.
  std::string where;
};

/// Fills in what was not given (`conf`, `runs`) from the installed
/// `service`'s command line: its -c (else the configuration beside its
/// program, as the service takes it) and its -r (else DefaultRunsPath());
/// with no installed service, the configuration beside this executable and
/// DefaultRunsPath().
LookedUpPaths LookUpPaths(const InstalledService& service, std::optional<Text> conf, std::optional<Text> runs);

}  // namespace tovrin
