// What a run tells the programs it starts about itself, through their
// environment: the job and task it runs for and the moment it was due; a
// failure task's run tells what became of the run that failed. The
// variables are made when the run starts its first program, so a run that
// starts none pays nothing for them.
#pragma once

#include <vector>

#include "base/text.h"

namespace tovrin {

struct Run;

class RunVariables {
 public:
  explicit RunVariables(const Run& run) : run_(run) {}
  RunVariables(const RunVariables&) = delete;
  RunVariables& operator=(const RunVariables&) = delete;

  /// The "NAME=value" entries that every program of the run gets on top of
  /// the service's environment. Only the run's worker calls it.
  const std::vector<Text>& Entries();

 private:
  const Run& run_;
  bool made_ = false;
  std::vector<Text> entries_;
};

/// The entries of `run`, made anew (RunVariables keeps them).
std::vector<Text> MakeRunVariables(const Run& run);

}  // namespace tovrin
