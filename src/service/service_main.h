// The service from start to stop: objects, log, configuration, workers,
// the wait for due moments, dispatch, and the stop sequence.
#pragma once

#include <cstdint>

namespace tovrin {

/// Runs the service on the calling thread until it stops.
void ServiceMain();

/// Acts on a control from the platform: stop and shutdown report stop
/// pending and set the stop event; every other control reports running.
void ServiceControlHandler(uint32_t control);

}  // namespace tovrin
