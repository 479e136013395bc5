// What a log file looks like on this platform, for the tests.
#pragma once

#include <string>

#include "base/text.h"

namespace tovrin::testing {

/// The bytes a newly created log file starts with.
std::string LogFileHeader();

/// The bytes that `text` becomes in the log file.
std::string LogFileBytes(TextView text);

/// The text of log file bytes that follow the header.
Text LogFileText(const std::string& bytes);
/// The bytes that end each entry (the separator, LogEntrySeparator, goes
/// before it).
std::string LogEntryEnd();

}  // namespace tovrin::testing
