#include "log/log_report.h"

namespace tovrin {

// A service has no console, and the log is its only channel.
void ReportLogNotOpened(const Text&, const std::string&) {}

void ReportLogEntriesDropped(const Text&, const std::string&) {}

}  // namespace tovrin
