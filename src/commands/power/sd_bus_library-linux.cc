/*
 * Opens libsystemd at run time and fills a table of function pointers from it. LoadSdBus keeps
 * what Load returned on the first call, and Load hands out the table only when Resolve found every
 * function.
 */
#include "commands/power/sd_bus_library.h"

#include <dlfcn.h>

namespace tovrin {
namespace {

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  // The pointer type comes from the table's field and the address from the name, so the compiler
  // cannot notice a name paired with the wrong field.
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

const SdBusLibrary* Load() {
  // Never closed: later tasks use it again, and the functions must outlive
  // every call that may still be running.
  void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static SdBusLibrary sd;
  // The chain stops at the first missing name and leaves the later fields null, so an incomplete
  // table must not be returned.
  const bool complete = Resolve(library, "sd_bus_open_system", sd.open_system) &&
                        Resolve(library, "sd_bus_call_method", sd.call_method) &&
                        Resolve(library, "sd_bus_flush_close_unref", sd.flush_close_unref) &&
                        Resolve(library, "sd_bus_error_free", sd.error_free) &&
                        Resolve(library, "sd_bus_message_unref", sd.message_unref) &&
                        Resolve(library, "sd_bus_message_enter_container", sd.enter_container) &&
                        Resolve(library, "sd_bus_message_exit_container", sd.exit_container) &&
                        Resolve(library, "sd_bus_message_read", sd.read) &&
                        Resolve(library, "sd_bus_message_skip", sd.skip);
  return complete ? &sd : nullptr;
}

}  // namespace

const SdBusLibrary* LoadSdBus() {
  // A null result is kept as well: after a failed load, later calls do not try again in this
  // process.
  static const SdBusLibrary* const loaded = Load();  // thread-safe, once
  return loaded;
}

}  // namespace tovrin
