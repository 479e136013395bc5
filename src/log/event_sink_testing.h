// A stand-in for the event sink that keeps what the service says, for as
// long as it lives.
#pragma once

#include <mutex>
#include <vector>

#include "log/event_sink.h"

namespace tovrin::testing {

class RecordingEventSink : public EventSink {
 public:
  RecordingEventSink() { SetEventSink(this); }
  ~RecordingEventSink() override { SetEventSink(nullptr); }
  RecordingEventSink(const RecordingEventSink&) = delete;
  RecordingEventSink& operator=(const RecordingEventSink&) = delete;

  bool Say(TextView line) override {
    std::lock_guard<std::mutex> hold(lock_);
    lines_.emplace_back(line);
    return true;
  }
  std::vector<Text> lines() {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
  }

 private:
  std::mutex lock_;
  std::vector<Text> lines_;
};

}  // namespace tovrin::testing
