// A configuration that holds an apppassword and that other users can read
// hands them the password: the service says so in its log, and the check
// verb prints the same line. The password itself is never shown.
#pragma once

#include "config/configuration.h"

namespace tovrin {

/// Whether any task of `config` sets an apppassword.
bool HasAppPassword(const Configuration& config);

/// Writes one log entry naming ConfPath when TheConfiguration holds an
/// apppassword and the file can be read by other users; returns whether it
/// wrote one.
bool LogPasswordWarning();

}  // namespace tovrin
