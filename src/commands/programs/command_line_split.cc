#include "commands/programs/command_line_split.h"

namespace tovrin {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Where PATH is not set, the C library searches these.
constexpr char kDefaultSearchPath[] = "/bin:/usr/bin";

}  // namespace

std::vector<Text> SplitCommandLine(TextView line) {
  std::vector<Text> tokens;
  size_t i = 0;
  const size_t n = line.size();

  // The program token: no backslash rules, a quote only at its start.
  Text program;
  if (n > 0 && line[0] == u'"') {
    i = 1;
    while (i < n && line[i] != u'"') program += line[i++];
    if (i < n) ++i;  // the closing quote; an argument may follow at once
  } else {
    while (i < n && !IsBlank(line[i])) program += line[i++];
  }
  tokens.push_back(std::move(program));

  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    Text argument;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
      const char16_t c = line[i];
      if (c == u'\\') {
        size_t count = 0;
        while (i < n && line[i] == u'\\') {
          ++count;
          ++i;
        }
        if (i < n && line[i] == u'"') {
          argument.append(count / 2, u'\\');
          if (count % 2 == 1) {
            argument += u'"';
            ++i;
          }
          // With an even count the quote is a delimiter, taken next round.
        } else {
          argument.append(count, u'\\');
        }
      } else if (c == u'"') {
        if (quoted && i + 1 < n && line[i + 1] == u'"') {
          // A literal quote that also ends the quoted part, as the
          // platform's own splitter reads it.
          argument += u'"';
          quoted = false;
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += c;
        ++i;
      }
    }
    tokens.push_back(std::move(argument));
  }
  return tokens;
}

std::vector<std::string> ProgramSearchPaths(std::string_view program, const char* path_variable) {
  std::vector<std::string> paths;
  if (program.empty()) return paths;
  if (program.find('/') != std::string_view::npos) {
    paths.emplace_back(program);
    return paths;
  }
  const std::string_view folders = path_variable != nullptr ? path_variable : kDefaultSearchPath;
  size_t start = 0;
  for (;;) {
    const size_t end = folders.find(':', start);
    const std::string_view folder = folders.substr(start, end == std::string_view::npos ? end : end - start);
    std::string path(folder);
    if (!path.empty()) path += '/';
    path += program;
    paths.push_back(std::move(path));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return paths;
}

}  // namespace tovrin
