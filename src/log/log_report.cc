/*
 * Words each failure as one line for the shared event sink, turning UTF-8 reasons into UTF-16 on
 * the way.
 */
#include "log/log_report.h"

#include "log/event_sink.h"

namespace tovrin {

void ReportLogNotOpened(const Text& path, const std::string& why) {
  TheEventSink().Say(u"can't open log file '" + path + u"': " + Utf8ToUtf16(why));
}

void ReportLogEntriesDropped(const Text& path, const std::string& why) {
  TheEventSink().Say(u"log file '" + path + u"': entries were dropped: " + Utf8ToUtf16(why));
}

void ReportHistoryNotWritten(const Text& path) {
  TheEventSink().Say(u"run history '" + path + u"' could not be written");
}

void ReportConfigurationNotOpened(const Text& path, const Text& why) {
  // An empty reason takes the colon with it, so the line ends at the quote.
  TheEventSink().Say(u"can't open configuration file '" + path + u"'" + (why.empty() ? Text() : u": " + why));
}

}  // namespace tovrin
