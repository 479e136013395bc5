// The systemd unit that "install" writes on Linux.
#pragma once

#include <string>

#include "base/text.h"

namespace tovrin {

/// Returns the unit file text for a service that runs `command_line` (the
/// same quoted command line the Windows build registers), with the
/// characters systemd would expand (% and $) escaped.
std::string SystemdUnitText(TextView command_line);

}  // namespace tovrin
