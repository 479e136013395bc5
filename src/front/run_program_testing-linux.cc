/*
 * Starts the program with fork and execv, its standard output tied to a pipe, reads that pipe to
 * its end and then collects the exit status. Text is converted to UTF-8 on the way in.
 */
#include <errno.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "front/run_program_testing.h"

namespace tovrin::testing {

ProgramRun RunProgram(const Text& program, const std::vector<Text>& arguments) {
  ProgramRun run;
  std::vector<std::string> strings{Utf16ToUtf8(program)};
  for (const Text& a : arguments) strings.push_back(Utf16ToUtf8(a));
  std::vector<char*> argv;
  // Pointers are taken only once strings is complete, since a growing vector would move the
  // strings and leave them dangling.
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return run;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return run;
  }
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    execv(argv[0], argv.data());
    // Reached only if execv failed; _exit skips the exit handlers and the buffered output copied
    // from the test process.
    _exit(127);
  }
  // While the parent holds a write end, read never reports the end of the output.
  close(pipe_fds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal has no exit code and gives -1.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

Text HalvoExecutable() {
  const char* path = getenv("HALVO_EXE");
  return path != nullptr ? Utf8ToUtf16(path) : Text();
}

Text SourcePath(const std::string& relative) { return Utf8ToUtf16(std::string(TOVRIN_SOURCE_DIR) + "/" + relative); }

}  // namespace tovrin::testing
