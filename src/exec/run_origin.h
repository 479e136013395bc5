// Why a task was dispatched: for a job, its index in the job table and the
// moment it was due; for the on-start task, the moment of the service's
// start. Carried beside the task through the pool's hand-over so that the
// run history can say which job ran.
#pragma once

#include <cstdint>

#include "base/time.h"

namespace tovrin {

inline constexpr int32_t kOnStartRun = -1;

struct RunOrigin {
  int32_t job = kOnStartRun;  // index in TheConfiguration.JobTable, or kOnStartRun
  FileTime due = 0;           // UTC
};

}  // namespace tovrin
