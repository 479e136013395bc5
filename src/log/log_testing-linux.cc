#include "log/log_testing.h"

namespace tovrin::testing {

std::string LogFileHeader() { return ""; }

std::string LogFileBytes(TextView text) { return Utf16ToUtf8(text); }

std::string LogEntryEnd() { return "\n"; }

}  // namespace tovrin::testing
