#include "log/log_testing.h"

namespace tovrin::testing {

std::string LogFileHeader() { return "\xFF\xFE"; }

std::string LogFileBytes(TextView text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

std::string LogEntryEnd() { return ""; }

}  // namespace tovrin::testing
