// The platform's service manager and the front end's way of telling the
// administrator an outcome. Windows: the service control manager and message
// boxes. Linux: a systemd unit driven through systemctl, and the standard
// streams (success on standard output, failure and usage on standard error).
#pragma once

#include <cstdint>
#include <string>

#include "base/text.h"

namespace tovrin {

// Access asked for by the control verbs, as the service manager numbers it.
inline constexpr uint32_t kServiceStart = 0x10;
inline constexpr uint32_t kServiceStop = 0x20;

/// Registers the service to run `command_line` at system start; false when
/// the manager refused or is unreachable (already installed included).
bool RegisterService(const Text& command_line);

/// Asks the installed service to stop and deletes it; false when it is not
/// installed or cannot be deleted.
bool UnregisterService();

/// Stops and/or starts the installed service; a restart waits until the
/// service has stopped. Reports nothing.
void ControlInstalledService(uint32_t access);

/// Asks the installed service to read its configuration again; false with
/// the reason in `*why` when it could not be asked (no service manager, not
/// installed, not running).
bool ReloadInstalledService(std::string* why);

enum class MessageKind { kSuccess, kFailure, kUsage };

/// Shows `text` to the administrator and returns once it has been seen.
void ShowMessage(TextView text, MessageKind kind);

}  // namespace tovrin
