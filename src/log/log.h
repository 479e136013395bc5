// The service's log: the one channel through which it reports anything.
// Every thread may write; opening, closing and writing are serialised so
// that no write goes through a closed file and an entry of up to 255
// characters reaches the file in one write.
#pragma once

#include "log/log_entry.h"

namespace tovrin {

/// Opens LogPath for appending unless the log is open already; a new file
/// gets the encoding's header. Failure leaves the log not open; the reason
/// goes where the platform can show it (ReportLogNotOpened).
void OpenLog();

/// Whether the log is open.
bool IsLogOpen();

/// Closes the log; false when it was not open or the platform failed.
bool CloseLog();

/// Opens the log like OpenLog and, when it is open afterwards, writes one
/// entry of `pieces`, in one step: no other thread's entry, open or close
/// comes between. Returns whether the log is open.
bool OpenLogAndWrite(LogPieces pieces);

/// Writes one entry of `pieces` and closes the log like CloseLog, in one
/// step: the entry is the file's last. Returns what CloseLog would.
bool WriteAndCloseLog(LogPieces pieces);

/// Writes one entry of the given pieces, prefixed with the entry separator
/// and the local date and time. Does nothing while the log is not open.
void LogWriter(LogPieces pieces);

/// Sends entries to `sink` instead of a file (the check verb prints them);
/// the log counts as open until CloseLog. Null stops it.
void OpenLogToSink(LogSink* sink);

/// The separator written before each entry: CR LF on Windows, nothing on
/// Linux, where each entry is a line that ends in LF.
TextView LogEntrySeparator();

}  // namespace tovrin
