#include "commands/command_table.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "commands/media_commands.h"
#include "commands/power_commands.h"

namespace tovrin {
namespace {

using Rows = std::array<Keyword, kKeywordCount>;

// One line per command group; a row left unbound fails like any failed
// command.
Rows BindCommands() {
  Rows rows;
  std::copy(std::begin(KeywordTable), std::end(KeywordTable), rows.begin());
  rows[kKwShutdown].handler = ShutdownCommand;
  rows[kKwReboot].handler = RebootCommand;
  rows[kKwSuspend].handler = SuspendCommand;
  rows[kKwHibernate].handler = HibernateCommand;
  rows[kKwLockWorkstation].handler = LockWorkstationCommand;
  rows[kKwEjectDevice].handler = EjectDeviceCommand;
  rows[kKwLoadDevice].handler = LoadDeviceCommand;
  return rows;
}

}  // namespace

const Keyword* CommandTable() {
  static const Rows rows = BindCommands();
  return rows.data();
}

}  // namespace tovrin
