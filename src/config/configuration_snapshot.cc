/*
 * Hands the tables of a finished read over to shared owners. SnapshotOf copies the table pointers,
 * not the tables, and works out the job keys; TakeConfiguration then makes the snapshot the owner
 * and empties the global, while BorrowConfiguration leaves ownership with the caller. KeptJobs
 * matches the keys of two reads to tell which jobs carry on.
 */
#include "config/configuration_snapshot.h"

#include <deque>
#include <map>
#include <new>

#include "config/config_listing.h"

namespace tovrin {
namespace {

std::shared_ptr<SharedConfiguration> SnapshotOf(const Configuration& tables, bool owns) {
  auto snapshot = std::shared_ptr<SharedConfiguration>(new (std::nothrow) SharedConfiguration);
  if (snapshot == nullptr) return nullptr;
  snapshot->owns_tables = owns;
  snapshot->tables = tables;
  snapshot->job_keys.reserve(tables.JobCount);
  for (uint32_t i = 0; i < tables.JobCount; ++i) snapshot->job_keys.push_back(JobKeyOf(tables, i));
  return snapshot;
}

}  // namespace

SharedConfiguration::~SharedConfiguration() {
  if (owns_tables) FreeConfiguration(tables);
}

ConfigurationSnapshot TakeConfiguration() {
  auto snapshot = SnapshotOf(TheConfiguration, false);
  if (snapshot == nullptr) {
    FreeConfiguration();
    return nullptr;
  }
  // Ownership passes only once the keys are built. Without the reset of the global that follows,
  // two owners would free the same tables.
  snapshot->owns_tables = true;
  TheConfiguration = Configuration();
  return snapshot;
}

ConfigurationSnapshot BorrowConfiguration(const Configuration& tables) { return SnapshotOf(tables, false); }

std::vector<int32_t> KeptJobs(const std::vector<JobKey>& before, const std::vector<JobKey>& after) {
  // Identical jobs share a key, so each key has a queue of indices; taking from its front pairs
  // them in table order.
  std::map<JobKey, std::deque<int32_t>> previous;
  for (size_t i = 0; i < before.size(); ++i) previous[before[i]].push_back(static_cast<int32_t>(i));
  std::vector<int32_t> kept(after.size(), -1);
  for (size_t i = 0; i < after.size(); ++i) {
    const auto found = previous.find(after[i]);
    if (found == previous.end() || found->second.empty()) continue;
    const int32_t old = found->second.front();
    // The old index is used up even if the schedules then differ, so no later job with that key
    // can take it.
    found->second.pop_front();
    // The same job with other times starts afresh.
    if (before[static_cast<size_t>(old)].schedule == after[i].schedule) kept[i] = old;
  }
  return kept;
}

}  // namespace tovrin
