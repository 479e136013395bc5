// Helpers for the run history's tests.
#pragma once

#include <cstdint>
#include <string>

#include "history/run_record.h"

namespace tovrin::testing {

/// A record of a run of job `job` (0: the on-start task) of `task`, with a
/// fixed schedule and due, start and end at one moment.
RunRecord TestRecord(uint32_t job, const std::string& task);

}  // namespace tovrin::testing
