// Starting programs: the capability behind runapp and its two waiting forms.
// The portable RunProgram decides what a launch means for the task; the
// launcher of each platform only starts, waits and cleans up. Tests install
// a recording launcher instead of the platform's.
#pragma once

#include <cstdint>

namespace tovrin {

/// What a launch waits for after the program has started.
enum WaitMode : uint32_t {
  WaitNone = 0,       // nothing
  WaitInputIdle = 1,  // the program to be ready for input
  WaitClose = 2,      // the program to end; its exit code is kept
};

/// The account a program starts under; no user means the service's own.
/// The texts are borrowed from the task for the length of one launch.
struct LaunchAccount {
  const char16_t* user = nullptr;
  const char16_t* domain = nullptr;
  const char16_t* password = nullptr;
};

enum class LaunchStatus {
  kNoMemory,    // nothing started, and nothing worth a log line
  kNotStarted,  // the logon or the process creation failed
  kWaitFailed,  // started, but the wait the mode asked for failed
  kDone,        // started, and the wait the mode asked for (if any) succeeded
  kCutShort,    // started; the pool's stop ended the wait, the program runs on
};

struct LaunchOutcome {
  LaunchStatus status = LaunchStatus::kNotStarted;
  uint32_t exit_code = 0;  // meaningful after kDone with WaitClose
};

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  /// Starts `command_line` (zero-ended, not empty) under `account` and waits
  /// as `mode` says. Keeps nothing of the account once it returns; a program
  /// not waited for runs on, and is cleaned up after, without the caller.
  virtual LaunchOutcome Launch(const char16_t* command_line, const LaunchAccount& account,
                               WaitMode mode) = 0;
};

/// The process-wide launcher: the platform's, unless a test installed one.
ProcessLauncher& TheProcessLauncher();

/// Makes `launcher` the process-wide one (null: the platform's again). The
/// caller keeps it alive; for tests, called while no task runs.
void SetProcessLauncher(ProcessLauncher* launcher);

/// The platform's launcher; lives for the process.
ProcessLauncher& PlatformProcessLauncher();

}  // namespace tovrin
