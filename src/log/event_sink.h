// Where the service says what its log cannot: that the log itself, the run
// history or the configuration could not be opened or written. Windows: the
// event log, as an error of the source halvoScheduler (which install
// registers). Linux: a line on standard error, which the journal keeps
// under systemd.
#pragma once

#include "base/text.h"

namespace tovrin {

/// The event log's source name, the service's key name.
inline constexpr TextView kEventSourceName = u"halvoScheduler";

class EventSink {
 public:
  virtual ~EventSink() = default;
  /// Says `line` (one line, no line end); false when it could not be said.
  virtual bool Say(TextView line) = 0;
};

/// The sink in use: a test's while one is installed, else the platform's.
EventSink& TheEventSink();

/// Installs `sink` in place of the platform's; nullptr puts the platform's
/// back. Tests only.
void SetEventSink(EventSink* sink);

/// The platform's own sink.
EventSink& PlatformEventSink();

}  // namespace tovrin
