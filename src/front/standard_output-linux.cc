/*
 * Sends bytes to the two standard descriptors, looping because one write may take only part of
 * them; empty input succeeds without a call.
 */
#include <errno.h>
#include <unistd.h>

#include "front/standard_output.h"

namespace tovrin {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    // Interrupted by a signal before anything was written: the same rest is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteStandardOutput(std::string_view bytes) { return WriteAll(STDOUT_FILENO, bytes); }
bool WriteStandardError(std::string_view bytes) { return WriteAll(STDERR_FILENO, bytes); }

}  // namespace tovrin
