/*
 * Log files here hold UTF-16 little-endian behind a byte order mark, so each text unit is two
 * bytes.
 */
#include "log/log_testing.h"

namespace tovrin::testing {

std::string LogFileHeader() { return "\xFF\xFE"; }

std::string LogFileBytes(TextView text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

Text LogFileText(const std::string& bytes) {
  Text text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // Low byte first: 0x41 0x00 gives u'A'. The unsigned casts keep bytes above 0x7F from
    // sign-extending.
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return text;
}
std::string LogEntryEnd() { return ""; }

}  // namespace tovrin::testing
