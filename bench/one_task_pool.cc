/*
 * Installs a one-task configuration and a patched command table in the process's globals, then
 * opens the pool and starts its workers on them; destruction undoes this in reverse order.
 */
#include "one_task_pool.h"

#include <algorithm>

#include "exec/interpreter.h"
#include "exec/worker_pool.h"

namespace tovrin::bench {

OneTaskPool::OneTaskPool(const Keyword* table, std::initializer_list<std::pair<int, CommandHandler>> bind,
                         std::vector<Step> steps, uint32_t wait_threads)
    : steps_(std::move(steps)), saved_(TheConfiguration) {
  std::copy(table, table + kKeywordCount, rows_);
  for (const auto& [row, handler] : bind) rows_[row].handler = handler;
  SetCommandTable(rows_);
  task_.name = name_;
  task_.flags = 0;
  task_.step_count = static_cast<uint32_t>(steps_.size());
  // Points into steps_, which must not grow or shrink while workers may run the task.
  task_.steps = steps_.data();
  TheConfiguration.TaskTable = &task_;
  TheConfiguration.TaskCount = 1;
  TheConfiguration.WaitThreads = wait_threads;
  OpenPool();
  UseConfiguration(BorrowConfiguration(TheConfiguration));
  StartIdleWorkers();
}

OneTaskPool::~OneTaskPool() {
  // Workers use this object's steps and rows, so they are stopped before the pool closes and the
  // globals are put back.
  StopAllWorkers(5000);
  ClosePool();
  TheConfiguration = saved_;
  SetCommandTable(nullptr);
}

uint32_t OneTaskPool::WorkerCount() {
  ThePool.PoolLock->Enter();
  const uint32_t count = ThePool.WorkerCount;
  ThePool.PoolLock->Leave();
  return count;
}

}  // namespace tovrin::bench
