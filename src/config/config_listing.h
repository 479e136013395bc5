// A plain-text account of what a configuration compiled into, for
// administrators who want to see how their file was understood.
#pragma once

#include "base/text.h"
#include "config/configuration.h"

namespace tovrin {

/// Returns the listing of `config`, one line per setting, task, step and
/// job, each line ended by a line feed. Passwords are never shown.
Text ConfigurationListing(const Configuration& config);

/// Returns the listing form of one step: the keyword and its argument, or
/// the flow operation with its target.
Text StepListing(const Step& step);

}  // namespace tovrin
