#include "commands/log/log_commands.h"

#include "base/text.h"
#include "commands/sound/master_volume.h"
#include "log/expand_text.h"
#include "log/log.h"

namespace tovrin {

void OpenLogFileCommand(TaskContext& context, uintptr_t) {
  // One step, so that no other task closes the log between the open and
  // the entry.
  if (OpenLogAndWrite({u"Log file ", u"opened."})) context.errorlevel = 0;
}

void CloseLogFileCommand(TaskContext& context, uintptr_t) {
  // The entry lands in the file that is about to be closed, as its last:
  // no other task's entry or close comes between.
  if (WriteAndCloseLog({u"Log file ", u"closed."})) context.errorlevel = 0;
}

void WriteToLogCommand(TaskContext& context, uintptr_t argument) {
  const auto* text = reinterpret_cast<const char16_t*>(argument);
  const TextView view = text == nullptr ? TextView() : TextView(text, TextLength(text));
  // The row keeps the status, so %e and %r show what the step before left.
  const ExpansionStatus status{context.errorlevel, context.result};
  LocalExpansionSources sources(ReadMasterVolume);
  const ExpandedText expanded = ExpandText(&status, view, sources);
  context.errorlevel = 1;
  context.result = 0;
  if (!expanded) return;
  LogWriter({expanded.view()});
  context.errorlevel = 0;
}

}  // namespace tovrin
