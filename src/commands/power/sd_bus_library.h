// libsystemd's bus client, loaded when a task first needs the system bus:
// the idle service does not carry the library. Linux build only.
#pragma once

#include <systemd/sd-bus.h>

namespace tovrin {

struct SdBusLibrary {
  decltype(&sd_bus_open_system) open_system;
  decltype(&sd_bus_call_method) call_method;
  decltype(&sd_bus_flush_close_unref) flush_close_unref;
  decltype(&sd_bus_error_free) error_free;
  decltype(&sd_bus_message_unref) message_unref;
  decltype(&sd_bus_message_enter_container) enter_container;
  decltype(&sd_bus_message_exit_container) exit_container;
  decltype(&sd_bus_message_read) read;
  decltype(&sd_bus_message_skip) skip;
};

/// Returns the library's functions, loading it on the first call; null when
/// it (or any of these functions) is missing. Loaded once for the process.
const SdBusLibrary* LoadSdBus();

}  // namespace tovrin
