/*
 * Starts the program with CreateProcessW, its standard output tied to a pipe, reads that pipe
 * until it closes and then waits for the exit code. Windows hands over one command line instead of
 * a list, so the arguments are quoted to split into the same pieces again.
 */
#include <windows.h>

#include <cstdlib>

#include "front/run_program_testing.h"

namespace tovrin::testing {
namespace {

// One argument as the program's command-line splitting will read it back.
Text Quote(const Text& argument) {
  Text quoted = u"\"";
  size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes act as escapes only before a quote, so there they are doubled and one more
    // escapes the quote itself: a\"b is written a\\\"b. Before other characters they stay as they
    // are.
    quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so backslashes at the end are doubled too; a single one would
  // escape that quote.
  quoted.append(backslashes * 2, u'\\');
  return quoted + u"\"";
}

// A path handed over by the Linux side (ctest, CMake) names a file of the
// Linux file system, which Wine shows as drive Z:.
Text FromHostPath(const std::string& path) {
  Text text = Utf8ToUtf16(path);
  // /tmp/a becomes Z:\tmp\a; a path that does not start with a slash is left alone.
  if (!text.empty() && text[0] == u'/') {
    for (char16_t& c : text) {
      if (c == u'/') c = u'\\';
    }
    text = u"Z:" + text;
  }
  return text;
}

}  // namespace

ProgramRun RunProgram(const Text& program, const std::vector<Text>& arguments) {
  ProgramRun run;
  Text command_line = Quote(program);
  for (const Text& a : arguments) command_line += u" " + Quote(a);

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return run;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(reinterpret_cast<const wchar_t*>(program.c_str()),
                                      reinterpret_cast<wchar_t*>(command_line.data()), nullptr, nullptr,
                                      TRUE, 0, nullptr, nullptr, &startup, &process);
  // The child has its own copy. With this one still open, ReadFile would go on waiting after the
  // child has ended.
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    return run;
  }
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0) run.output.append(buffer, n);
  CloseHandle(read_end);
  // Waiting comes after reading: a child with more output than the pipe holds would block on its
  // write and never end.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  run.exit_code = static_cast<int>(code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return run;
}

Text HalvoExecutable() {
  const char* path = std::getenv("HALVO_EXE");
  return path != nullptr ? FromHostPath(path) : Text();
}

Text SourcePath(const std::string& relative) { return FromHostPath(std::string(TOVRIN_SOURCE_DIR) + "/" + relative); }

}  // namespace tovrin::testing
