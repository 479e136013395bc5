#include "commands/command_table.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "commands/log_commands.h"

namespace tovrin {
namespace {

using Rows = std::array<Keyword, kKeywordCount>;

// One line per command group; a row left unbound fails like any failed
// command.
Rows BindCommands() {
  Rows rows;
  std::copy(std::begin(KeywordTable), std::end(KeywordTable), rows.begin());
  rows[kKwOpenLogFile].handler = OpenLogFileCommand;
  rows[kKwCloseLogFile].handler = CloseLogFileCommand;
  rows[kKwWriteToLog].handler = WriteToLogCommand;
  return rows;
}

}  // namespace

const Keyword* CommandTable() {
  static const Rows rows = BindCommands();
  return rows.data();
}

}  // namespace tovrin
