/*
 * Marks the entry failed and, when a path is known, reports only the first loss.
 */
#include "log/log_file.h"

#include "log/log_report.h"

namespace tovrin {

void LogFileSink::Dropped(const std::string& why) {
  failed_ = true;
  if (state_.drop_reported || state_.path == nullptr) return;
  state_.drop_reported = true;
  ReportLogEntriesDropped(*state_.path, why);
}

}  // namespace tovrin
