// A configuration as the service runs it: the tables that one read of the
// file made, never changed afterwards, shared by the service thread and by
// every run dispatched under them, and freed when the last of them lets go.
// A new read makes a new snapshot beside the old one; a run that began under
// the old one keeps it (its task, its job's name and key) to its end.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "config/configuration.h"
#include "history/run_record.h"

namespace tovrin {

struct SharedConfiguration {
  SharedConfiguration() = default;
  SharedConfiguration(const SharedConfiguration&) = delete;
  SharedConfiguration& operator=(const SharedConfiguration&) = delete;
  ~SharedConfiguration();

  Configuration tables;
  // Job i's key in the run history, fixed when the file was read: later
  // changes of the zone or of the selection's times do not move it.
  std::vector<JobKey> job_keys;
  // False for tables that someone else owns and keeps beyond every run.
  bool owns_tables = true;
};

using ConfigurationSnapshot = std::shared_ptr<const SharedConfiguration>;

/// Moves what TheConfiguration holds (as the last ReadConfiguration left it)
/// into a new snapshot, with each job's key, and leaves TheConfiguration
/// empty; null when memory is short (TheConfiguration is then freed).
ConfigurationSnapshot TakeConfiguration();

/// A snapshot that views `tables` without owning them, for tables that
/// outlive every run made under them: tests and benchmarks.
ConfigurationSnapshot BorrowConfiguration(const Configuration& tables);

/// For each job of a new read (`after`, by their keys), the index of the
/// same job among the jobs of the previous one (`before`) when its times are
/// unchanged, or -1: a job that a reload keeps, with its next due moment.
/// Each job of `before` is kept once at most, in table order, so that two
/// identical jobs stay two.
std::vector<int32_t> KeptJobs(const std::vector<JobKey>& before, const std::vector<JobKey>& after);

}  // namespace tovrin
