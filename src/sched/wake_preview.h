// What the service starts when it finds itself late: it made its last
// selection at one moment, slept past the due moment it chose (the computer
// slept without being woken, or the clock was set forward), and its timer
// fires at a later one. The passed moments are then dispatched one selection
// after the other as the catch-up policies decide, exactly as the service
// main does; `halvo check --wake` shows it.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "base/time.h"
#include "config/configuration.h"
#include "sched/due_jobs.h"

namespace tovrin {

/// One job's task handed to the pool at one due moment.
struct WakeDispatch {
  FileTime due;
  uint32_t job;
};

/// The wake-up itself, on `jobs` with a schedule as the service starts it:
/// the last selection counted from `from` with the clock there, the timer
/// fires at `wake`, and the clock stays at `wake` meanwhile. Returns the
/// dispatches in order, at most `limit`; `*next` receives the first due
/// moment after `wake` (0 when no job has a time left) and `*next_list`
/// its jobs.
std::vector<WakeDispatch> WakeDispatches(const std::vector<Job>& jobs, FileTime from, FileTime wake, size_t limit,
                                         FileTime* next, DueList* next_list);

/// The most dispatches that `halvo check --wake` works out.
inline constexpr size_t kWakePreviewLimit = 100'000;

/// Returns the lines of `halvo check --wake`, each without its line feed:
/// per job, in table order, its policy, how many of its moments passed in
/// (from, wake] and the runs started for them with their due moments; then
/// "then" and the next moment with its tasks, as `--next` shows it. Leaves
/// `config` as read.
std::vector<Text> PreviewWake(const Configuration& config, FileTime from, FileTime wake);

}  // namespace tovrin
