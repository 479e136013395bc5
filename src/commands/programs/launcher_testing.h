// Helpers for the program launching tests: the helper program beside the
// test binary, a launcher that records instead of starting anything, and the
// command lines whose splitting both builds must agree on.
#pragma once

#include <mutex>
#include <vector>

#include "base/text.h"
#include "commands/programs/launcher.h"

namespace tovrin::testing {

/// Returns the path of the helper program built with the tests (the
/// windowed variant when `windowed`, Windows only).
Text HelperPath(bool windowed = false);

/// Returns `path` in double quotes, as a command line's program token.
Text Quoted(const Text& path);

/// One Launch call, with copies of what it was given.
struct LaunchCall {
  Text command_line;
  bool has_user, has_domain, has_password;
  Text user, domain, password;
  WaitMode mode;
};

/// While it lives, the process-wide launcher: records each call and answers
/// with `outcome`.
class RecordingLauncher : public ProcessLauncher {
 public:
  RecordingLauncher();
  ~RecordingLauncher() override;
  LaunchOutcome Launch(const LaunchRequest& request) override;
  std::vector<LaunchCall> Calls();
  LaunchOutcome outcome;

 private:
  std::mutex mutex_;
  std::vector<LaunchCall> calls_;
};

struct SplitCase {
  const char16_t* line;
  std::vector<Text> tokens;  // the program token, then the arguments
};

/// Command lines and what they split into, the C runtime documentation's
/// examples among them.
const std::vector<SplitCase>& SplitCases();

}  // namespace tovrin::testing
