#include "log/log_not_opened.h"

namespace tovrin {

// A service has no console, and the log is its only channel.
void ReportLogNotOpened(const Text&, const std::string&) {}

}  // namespace tovrin
