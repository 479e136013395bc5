// What the service manager keeps about the service besides its command
// line: the description an administrator reads in the list of services,
// and the recovery that brings the service back after a crash.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tovrin {

/// The service's description: the Windows service's, and the Description=
/// of the Linux unit.
inline constexpr TextView kServiceDescription = u"Runs the tasks of halvo.conf at their times";

/// After a crash the service is started again after this long...
inline constexpr uint32_t kRestartDelayMs = 5000;
/// ...every time: the count of failures goes back to 0 after a day without
/// one. The Linux unit's Restart=on-failure does the same.
inline constexpr uint32_t kFailureResetSeconds = 24 * 60 * 60;
/// The manager's actions for the first, the second and every later failure.
inline constexpr uint32_t kRestartActions = 3;

/// The service manager's call that sets one setting of a registered service
/// (ChangeServiceConfig2W on Windows: `level` says which, `info` points at
/// its record; non-zero for success). Tests pass a recording one: Wine
/// accepts failure actions but keeps none.
using ChangeServiceSetting = int (*)(void* service, uint32_t level, void* info);

/// Gives the registered `service` its description and its recovery
/// through `change`; false when either was refused. Windows only: on Linux
/// both are lines of the unit (front/systemd_unit.h).
bool ApplyServiceSettings(void* service, ChangeServiceSetting change);

/// The platform's own ChangeServiceSetting.
ChangeServiceSetting PlatformChangeServiceSetting();

}  // namespace tovrin
