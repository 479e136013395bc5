// A private sound server for tests that make real sound on Linux: a
// PulseAudio daemon with one null sink, in its own runtime folder, reached
// through PULSE_SERVER while the object lives. Linux only.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/testing.h"

namespace tovrin::testing {

class SoundServer {
 public:
  /// Starts the server (tests/sound-server.sh) and waits until it answers.
  SoundServer();
  /// Ends the recorder and the server by their ids and restores PULSE_SERVER.
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  /// Whether the server answers.
  bool ok() const { return server_ > 0; }

  /// Starts recording the sink's monitor into monitor_path() (see
  /// kMonitorRate); true once the recording runs.
  bool RecordMonitor();
  std::filesystem::path monitor_path() const { return dir_.path() / "monitor.raw"; }

  /// Returns the sink's volume of its first channel as the server reports
  /// it (0 to 65536 for 100%), or -1.
  long SinkVolume();

  /// Sets the sink's volume with the server's own tool; false on failure.
  bool SetSinkVolume(long volume);

 private:
  TempDir dir_;
  pid_t server_ = -1;
  pid_t recorder_ = -1;
  std::optional<std::string> saved_server_;
};

}  // namespace tovrin::testing
