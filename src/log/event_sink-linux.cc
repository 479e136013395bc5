#include <errno.h>
#include <unistd.h>

#include <string>

#include "log/event_sink.h"

namespace tovrin {
namespace {

class StandardErrorSink : public EventSink {
 public:
  // One write, so that the line stays whole among other writers.
  bool Say(TextView line) override {
    const std::string bytes = "halvo: " + Utf16ToUtf8(line) + "\n";
    ssize_t n;
    do {
      n = write(STDERR_FILENO, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(bytes.size());
  }
};

}  // namespace

EventSink& PlatformEventSink() {
  static StandardErrorSink sink;
  return sink;
}

}  // namespace tovrin
