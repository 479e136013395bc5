// The traces the service leaves where its log cannot do the work: with no
// log, with entries that never reach it, with no run history or no
// configuration, the service would otherwise run on without a word about
// it. Each goes to the event sink (log/event_sink.h): the event log on
// Windows, standard error (the journal) on Linux; each is said once where
// its cause arises.
#pragma once

#include <string>

#include "base/text.h"

namespace tovrin {

/// "can't open log file 'PATH': WHY", at each opening that fails.
void ReportLogNotOpened(const Text& path, const std::string& why);

/// "log file 'PATH': entries were dropped: WHY": entries lost or cut
/// short. The log says it once per opening.
void ReportLogEntriesDropped(const Text& path, const std::string& why);

/// "run history 'PATH' could not be written", once per spell of failures
/// as the log says it.
void ReportHistoryNotWritten(const Text& path);

/// "can't open configuration file 'PATH': WHY": the service runs with no
/// job. Without a reason, the path alone.
void ReportConfigurationNotOpened(const Text& path, const Text& why);

}  // namespace tovrin
