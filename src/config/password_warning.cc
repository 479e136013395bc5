/*
 * Searches the compiled steps of the tasks for an apppassword and, when one is found, asks for the
 * file's access before it writes the warning.
 */
#include "config/password_warning.h"

#include "base/paths.h"
#include "config/conf_file_access.h"
#include "config/keywords.h"
#include "log/log.h"

namespace tovrin {

bool HasAppPassword(const Configuration& config) {
  for (uint32_t t = 0; t < config.TaskCount; ++t) {
    const Task& task = config.TaskTable[t];
    for (uint32_t s = 0; s < task.step_count; ++s) {
      if (task.steps[s].code == kKwAppPassword) return true;
    }
  }
  return false;
}

bool LogPasswordWarning() {
  if (!ConfPath || !HasAppPassword(TheConfiguration)) return false;
  // Any other access result stays silent, so false does not mean that no password is there.
  if (ConfFileAccessOf(*ConfPath) != ConfFileAccess::kReadableByOthers) return false;
  LogWriter({u" Warning: configuration file '", *ConfPath,
             u"' holds an apppassword and can be read by other users."});
  return true;
}

}  // namespace tovrin
