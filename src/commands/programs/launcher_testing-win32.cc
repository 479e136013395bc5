/*
 * Finds the helper in the running executable's folder, accepting either slash as separator;
 * windowed selects the GUI variant.
 */
#include "commands/programs/launcher_testing.h"
#include "base/module_path.h"

namespace tovrin::testing {

Text HelperPath(bool windowed) {
  const Text exe = ExecutablePath().value_or(Text());
  return exe.substr(0, exe.find_last_of(u"\\/") + 1) + (windowed ? u"halvo_test_helper_gui.exe" : u"halvo_test_helper.exe");
}

}  // namespace tovrin::testing
