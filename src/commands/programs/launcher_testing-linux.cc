/*
 * Finds the helper beside the running executable by replacing what follows the last slash.
 */
#include "commands/programs/launcher_testing.h"
#include "base/module_path.h"

namespace tovrin::testing {

Text HelperPath(bool) {
  const Text exe = ExecutablePath().value_or(Text());
  return exe.substr(0, exe.rfind(u'/') + 1) + u"halvo_test_helper";
}

}  // namespace tovrin::testing
