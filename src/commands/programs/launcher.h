// Starting programs: the capability behind runapp and its two waiting forms.
// The portable RunProgram decides what a launch means for the task; the
// launcher of each platform only starts, waits and cleans up. Tests install
// a recording launcher instead of the platform's.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "exec/cancel_source.h"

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

/// The standard streams a program gets: platform handles (file descriptors
/// on Linux, HANDLEs on Windows), each kInheritStream for what the service
/// itself would give it. The launcher only lends them to the program.
inline constexpr intptr_t kInheritStream = -1;
struct LaunchStreams {
  intptr_t input = kInheritStream;
  intptr_t output = kInheritStream;
  intptr_t error = kInheritStream;
};

/// What a cut of the run does to a program that the launch waits for.
enum class OnCancel : uint8_t {
  kLeave,    // the wait ends, the program runs on
  // The program and what it started are ended as well, when the cut is the
  // run's own (its time limit, a newer run of its job); the stop's cut
  // leaves them to run on, as kLeave.
  kEndTree,
};

/// One launch, as a command asks for it. The texts are borrowed for the
/// length of the call.
struct LaunchRequest {
  const char16_t* command_line = nullptr;  // zero-ended, not empty
  LaunchAccount account;
  WaitMode mode = WaitNone;
  LaunchStreams streams;
  // The run's cancel source, which the wait watches (as WaitsGiveWayTo
  // says); null: a wait without end.
  CancelSource* cancel = nullptr;
  OnCancel on_cancel = OnCancel::kLeave;
  // "NAME=value" entries the program gets on top of the environment it
  // would have, each in place of a variable of the same name; null: none.
  const std::vector<Text>* variables = nullptr;
};

/// Whether the cut of the run that `request` belongs to, which ended its
/// wait, ends its program as well.
inline bool CutEndsProgram(const LaunchRequest& request) {
  return request.on_cancel == OnCancel::kEndTree && request.cancel != nullptr &&
         request.cancel->reason() != CutReason::kStop;
}

enum class LaunchStatus {
  kNoMemory,    // nothing started, and nothing worth a log line
  kNotStarted,  // the logon or the process creation failed
  kWaitFailed,  // started, but the wait the mode asked for failed
  kDone,        // started, and the wait the mode asked for (if any) succeeded
  kCutShort,    // started; the run's cut ended the wait
};

struct LaunchOutcome {
  LaunchStatus status = LaunchStatus::kNotStarted;
  uint32_t exit_code = 0;  // meaningful after kDone with WaitClose
};

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  /// Starts the request's command line under its account with its streams
  /// and waits as its mode says. Keeps nothing of the account once it
  /// returns; a program not waited for runs on, and is cleaned up after,
  /// without the caller.
  virtual LaunchOutcome Launch(const LaunchRequest& request) = 0;
};

/// The process-wide launcher: the platform's, unless a test installed one.
ProcessLauncher& TheProcessLauncher();

/// Makes `launcher` the process-wide one (null: the platform's again). The
/// caller keeps it alive; for tests, called while no task runs.
void SetProcessLauncher(ProcessLauncher* launcher);

/// The platform's launcher; lives for the process.
ProcessLauncher& PlatformProcessLauncher();

}  // namespace tovrin
