/*
 * Runs a private sound server and a recorder as child processes, and talks to the server's sink
 * through pactl. The constructor starts the server script, points PULSE_SERVER at its socket and
 * polls until a connection succeeds. The parec and pactl processes started later inherit that
 * variable, which is how they find this server. The destructor ends both children and puts the
 * variable back.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/sync.h"
#include "commands/sound/audio_testing.h"
#include "commands/sound/sound_server_testing.h"

extern char** environ;

namespace tovrin::testing {
namespace {

// The server is ready in about 0.15 s; this bounds only a fault.
constexpr int kStartWaitMs = 10000;

// Returns the child's id, or -1 when it can't be started. `argv` points into the strings of
// `arguments`, which is a copy of its own and outlives the spawn call. Without `output` the child
// shares the caller's standard output.
pid_t Spawn(std::vector<std::string> arguments, const char* output) {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output != nullptr) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the child after the signal, so it is gone and leaves no zombie on return. Setting
// `pid` to -1 makes a second call do nothing.
void End(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
}

// A socket file may exist before anyone listens on it, so only a successful connect counts.
bool Answers(const std::filesystem::path& socket_path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and its last byte is never copied over, so the path stays
  // terminated.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

std::string Output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

}  // namespace

SoundServer::SoundServer() {
  // Copied into a string because the setenv below may invalidate getenv's pointer.
  if (const char* saved = getenv("PULSE_SERVER")) saved_server_ = saved;
  const std::filesystem::path runtime = dir_.path() / "pulse";
  const std::string script = std::string(TOVRIN_SOURCE_DIR) + "/tests/sound-server.sh";
  server_ = Spawn({"sh", script, runtime.string()}, nullptr);
  if (server_ <= 0) return;
  // Set after the spawn, so the script itself still starts with the earlier environment.
  setenv("PULSE_SERVER", ("unix:" + (runtime / "native").string()).c_str(), 1);
  for (int waited = 0; !Answers(runtime / "native"); waited += 10) {
    // waitpid gives 0 while the server runs; anything else ends the wait early. End leaves server_
    // at -1, which makes ok() false.
    if (waited >= kStartWaitMs || waitpid(server_, nullptr, WNOHANG) != 0) {
      End(server_);
      return;
    }
    SleepMs(10);
  }
}

SoundServer::~SoundServer() {
  // The recorder is a client of the server and goes first. dir_ is destroyed after this body, when
  // both have ended.
  End(recorder_);
  End(server_);
  if (saved_server_) {
    setenv("PULSE_SERVER", saved_server_->c_str(), 1);
  } else {
    unsetenv("PULSE_SERVER");
  }
}

bool SoundServer::RecordMonitor() {
  const std::string path = monitor_path().string();
  recorder_ = Spawn({"parec", "--device=nullsink.monitor", "--format=s16le", "--channels=1",
                     "--rate=" + std::to_string(kMonitorRate), "--latency-msec=20", "--raw"},
                    path.c_str());
  if (recorder_ <= 0) return false;
  // The monitor delivers silence as soon as the recording runs.
  for (int waited = 0; waited < kStartWaitMs; waited += 10) {
    std::error_code error;
    // On an error file_size returns the largest value, not 0, so a missing file passes the first
    // test and `error` has to be checked too.
    if (std::filesystem::file_size(path, error) > 0 && !error) return true;
    if (waitpid(recorder_, nullptr, WNOHANG) != 0) break;
    SleepMs(10);
  }
  return false;
}

long SoundServer::SinkVolume() {
  // "Volume: front-left: 65536 / 100% / 0.00 dB, ..."
  const std::string output = Output("pactl get-sink-volume nullsink 2>/dev/null");
  const size_t at = output.find("front-left:");
  if (at == std::string::npos) return -1;
  // strtol skips the blank and stops at the next one, so " 65536 / 100%" gives 65536.
  return std::strtol(output.c_str() + at + std::strlen("front-left:"), nullptr, 10);
}

bool SoundServer::SetSinkVolume(long volume) {
  return system(("pactl set-sink-volume nullsink " + std::to_string(volume) + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace tovrin::testing
