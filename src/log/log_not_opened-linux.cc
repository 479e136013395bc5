#include <errno.h>
#include <unistd.h>

#include "log/log_not_opened.h"

namespace tovrin {

void ReportLogNotOpened(const Text& path, const std::string& why) {
  const std::string line = "halvo: can't open log file '" + Utf16ToUtf8(path) + "': " + why + "\n";
  // One write, so that the line stays whole among other writers.
  ssize_t n;
  do {
    n = write(STDERR_FILENO, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
}

}  // namespace tovrin
