#include <windows.h>

#include "log/event_sink.h"

namespace tovrin {
namespace {

// The one event this program reports; its text is the whole line.
constexpr DWORD kEventId = 1;

class EventLogSink : public EventSink {
 public:
  // The source is opened for each line: lines are rare (once per cause),
  // and a handle kept open would outlive an uninstall.
  bool Say(TextView line) override {
    const Text name(kEventSourceName);
    HANDLE source = RegisterEventSourceW(nullptr, reinterpret_cast<const wchar_t*>(name.c_str()));
    if (source == nullptr) return false;
    const Text text(line);
    const wchar_t* strings[] = {reinterpret_cast<const wchar_t*>(text.c_str())};
    const bool said = ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, kEventId, nullptr, 1, 0, strings, nullptr) != 0;
    DeregisterEventSource(source);
    return said;
  }
};

}  // namespace

EventSink& PlatformEventSink() {
  static EventLogSink sink;
  return sink;
}

}  // namespace tovrin
