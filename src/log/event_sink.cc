/*
 * Keeps an atomic pointer to a substitute sink, not owned here; while null, callers get the
 * platform's sink.
 */
#include "log/event_sink.h"

#include <atomic>

namespace tovrin {
namespace {

std::atomic<EventSink*> installed{nullptr};

}  // namespace

EventSink& TheEventSink() {
  EventSink* sink = installed.load(std::memory_order_acquire);
  return sink != nullptr ? *sink : PlatformEventSink();
}

void SetEventSink(EventSink* sink) { installed.store(sink, std::memory_order_release); }

}  // namespace tovrin
