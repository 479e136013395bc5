/*
 * Builds the table of command rows that tasks run with. The keyword rows are copied into an array
 * of the same size, handlers are written into that copy by keyword index, and callers get a
 * pointer to its first row. KeywordTable itself stays as it was.
 */
#include "commands/command_table.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "commands/log/log_commands.h"
#include "commands/media/media_commands.h"
#include "commands/power/power_commands.h"
#include "commands/programs/run_program.h"
#include "commands/sound/audio_commands.h"
#include "exec/sleep_command.h"

namespace tovrin {
namespace {

using Rows = std::array<Keyword, kKeywordCount>;

// One line per command group; a row left unbound fails like any failed
// command.
Rows BindCommands() {
  Rows rows;
  // Copy before binding: done later, it would overwrite the handlers set below. std::copy checks
  // no bounds, so KeywordTable may hold at most kKeywordCount rows.
  std::copy(std::begin(KeywordTable), std::end(KeywordTable), rows.begin());
  rows[kKwBeep].handler = BeepCommand;
  rows[kKwPlaySound].handler = PlaySoundCommand;
  rows[kKwSetVolume].handler = SetVolumeCommand;
  rows[kKwUpVolume].handler = UpVolumeCommand;
  rows[kKwDownVolume].handler = DownVolumeCommand;
  rows[kKwRunApp].handler = RunAppCommand;
  rows[kKwRunAppAndWaitForInputIdle].handler = RunAppAndWaitForInputIdleCommand;
  rows[kKwRunAppAndWaitForClose].handler = RunAppAndWaitForCloseCommand;
  rows[kKwOpenLogFile].handler = OpenLogFileCommand;
  rows[kKwCloseLogFile].handler = CloseLogFileCommand;
  rows[kKwWriteToLog].handler = WriteToLogCommand;
  rows[kKwShutdown].handler = ShutdownCommand;
  rows[kKwReboot].handler = RebootCommand;
  rows[kKwSuspend].handler = SuspendCommand;
  rows[kKwHibernate].handler = HibernateCommand;
  rows[kKwLockWorkstation].handler = LockWorkstationCommand;
  rows[kKwSleep].handler = SleepCommand;
  rows[kKwEjectDevice].handler = EjectDeviceCommand;
  rows[kKwLoadDevice].handler = LoadDeviceCommand;
  return rows;
}

}  // namespace

const Keyword* CommandTable() {
  // Bound on the first call; C++ makes concurrent first callers wait until the rows are complete.
  static const Rows rows = BindCommands();
  return rows.data();
}

}  // namespace tovrin
