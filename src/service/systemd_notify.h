// Telling systemd the service's state, for a unit of Type=notify.
#pragma once

#include <string_view>

namespace tovrin {

/// Sends `state` (such as "READY=1") to the socket systemd names in
/// NOTIFY_SOCKET; does nothing without one. False when it could not be sent.
bool NotifySystemd(std::string_view state);

/// Whether systemd manages this machine (its runtime folder exists).
bool SystemdIsRunning();

}  // namespace tovrin
