// The moving parts of the Linux installation, apart so that tests can point
// them at a folder and a stand-in systemctl of their own.
#pragma once

#include <string>
#include <vector>

#include "front/installed_service.h"

namespace tovrin {

struct SystemdPlaces {
  std::string unit_path;  // where the unit file goes
  std::string systemctl;  // the program; looked up in PATH when it has no '/'
};

/// The unit file and systemctl of this machine.
SystemdPlaces MachineSystemdPlaces();

/// Writes `unit_text` as a new unit file and enables the unit. All or
/// nothing: when any part fails, the unit is disabled again and its file
/// removed, so that a later install is not refused. False when the file
/// exists already (installed) or anything failed.
bool InstallUnit(const SystemdPlaces& where, const std::string& unit_text);

/// Runs `program` with `args` (no shell), waits for it and returns whether
/// it exited with 0.
bool RunAndWait(const std::string& program, const std::vector<std::string>& args);

/// QueryInstalledService with its places apart, for tests: the unit files
/// in the order systemd prefers them, the systemctl to ask, and whether
/// systemd runs this machine (without it no state is known).
InstalledService QueryInstalledUnit(const std::vector<std::string>& unit_paths, const std::string& systemctl,
                                    bool have_systemd);

}  // namespace tovrin
