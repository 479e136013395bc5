/*
 * Converts between the program's UTF-16 text and UTF-8 log bytes, with a line feed closing each
 * entry.
 */
#include "log/log_testing.h"

namespace tovrin::testing {

std::string LogFileHeader() { return ""; }

std::string LogFileBytes(TextView text) { return Utf16ToUtf8(text); }

Text LogFileText(const std::string& bytes) { return Utf8ToUtf16(bytes); }
std::string LogEntryEnd() { return "\n"; }

}  // namespace tovrin::testing
