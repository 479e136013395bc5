// The worker pool's objects as the service main makes them, and a
// configuration of one task, for the benchmarks that time a dispatch.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/sync.h"
#include "config/configuration.h"
#include "config/keywords.h"

namespace tovrin::bench {

class OneTaskPool {
 public:
  /// Runs the task `steps` (no log lines) with a copy of `table` in which
  /// each listed row is bound to its handler, and starts `wait_threads`
  /// resident workers. The steps' arguments stay the caller's.
  OneTaskPool(const Keyword* table, std::initializer_list<std::pair<int, CommandHandler>> bind,
              std::vector<Step> steps, uint32_t wait_threads);
  /// Stops the workers and puts back the configuration and command table.
  ~OneTaskPool();
  OneTaskPool(const OneTaskPool&) = delete;
  OneTaskPool& operator=(const OneTaskPool&) = delete;

  /// Returns how many workers the pool holds now.
  static uint32_t WorkerCount();

 private:
  Keyword rows_[kKeywordCount];
  char16_t name_[6] = u"bench";
  std::vector<Step> steps_;
  Task task_{};
  Configuration saved_;
};

}  // namespace tovrin::bench
