#include "config/configuration_snapshot.h"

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
  snapshot->owns_tables = true;
  TheConfiguration = Configuration();
  return snapshot;
}

ConfigurationSnapshot BorrowConfiguration(const Configuration& tables) { return SnapshotOf(tables, false); }

}  // namespace tovrin
