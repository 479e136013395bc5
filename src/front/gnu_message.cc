#include "front/gnu_message.h"

namespace tovrin {
namespace {

// The first and the last line of every read frame the messages; an error
// list has no use for them.
constexpr TextView kReadingFrom = u" Reading configuration from '";
constexpr TextView kRead = u" Readed.";

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// True when `message` quotes the line as " in line N", N being the line the
// reader stood on when it wrote the message. Every message that names a
// line names that one; matching the number too keeps a task name that
// happens to read "in line 3" from passing for a line.
bool QuotesLine(TextView message, int32_t line_number) {
  const Text quote = u" in line " + Utf8ToUtf16(std::to_string(line_number));
  for (size_t at = message.find(quote); at != TextView::npos; at = message.find(quote, at + 1)) {
    const size_t end = at + quote.size();
    if (end == message.size() || !IsDigit(message[end])) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> GnuMessageLine(TextView file, TextView message, int32_t line_number) {
  if (message.substr(0, kReadingFrom.size()) == kReadingFrom || message == kRead) return std::nullopt;
  std::string line = Utf16ToUtf8(file) + ":";
  if (QuotesLine(message, line_number)) line += std::to_string(line_number) + ":";
  const size_t first = message.find_first_not_of(u' ');
  line += " " + Utf16ToUtf8(first == TextView::npos ? TextView() : message.substr(first));
  return line;
}

}  // namespace tovrin
