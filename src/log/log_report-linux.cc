#include <errno.h>
#include <unistd.h>

#include "log/log_report.h"

namespace tovrin {
namespace {

// One write, so that the line stays whole among other writers.
void SayOnStandardError(const std::string& line) {
  ssize_t n;
  do {
    n = write(STDERR_FILENO, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
}

}  // namespace

void ReportLogNotOpened(const Text& path, const std::string& why) {
  SayOnStandardError("halvo: can't open log file '" + Utf16ToUtf8(path) + "': " + why + "\n");
}

void ReportLogEntriesDropped(const Text& path, const std::string& why) {
  SayOnStandardError("halvo: log file '" + Utf16ToUtf8(path) + "': entries were dropped: " + why + "\n");
}

}  // namespace tovrin
