/*
 * Runs a private bus daemon and, on request, a mock logind as child processes, and talks to them
 * over sd-bus. The constructor writes the bus configuration, points this process's system bus
 * address at the new socket, starts the daemon, waits for its socket and only then starts the
 * mock, which needs a bus to join. Each query or change afterwards opens a short-lived connection
 * of its own. The destructor stops the children in reverse order and leaves the address pointing
 * at nothing.
 */
#include "commands/power/logind_testing.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "commands/power/sd_bus_library.h"

extern char** environ;

namespace tovrin::testing {
namespace {

// SOCKET is a placeholder that the constructor replaces with a path in its temporary folder. The
// policy lets any user own any name, so the mock can claim logind's name without being root.
constexpr char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=SOCKET</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

constexpr char kLogind[] = "org.freedesktop.login1";
constexpr char kLogindPath[] = "/org/freedesktop/login1";

// Starts `argv` with its standard output and error appended to `log`.
pid_t Spawn(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
  // The pointers lead into the strings of `arguments`, which outlive the spawn. The closing null
  // marks the end of the list for posix_spawn.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // File actions run in the order added, so descriptor 2 is copied from 1 after 1 has been opened
  // on the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn returns an error number instead of setting errno. On failure the pid is set back
  // to -1, which the callers and Stop take to mean that there is no process.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void Stop(pid_t& pid) {
  // The guard matters because kill treats 0 and negative numbers as process groups or as every
  // process it may signal.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Polls `done` every 20 ms; the bound only ends a start that went wrong.
template <typename Condition>
bool PollFor(Condition done) {
  // 1500 rounds of 20 ms give a limit of about 30 seconds.
  for (int i = 0; i < 1500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// One connection to the stand-in's bus for the duration of a query.
class Connection {
 public:
  Connection() : sd_(LoadSdBus()) {
    // bus_ stays null both when the library cannot be loaded and when the connection fails, so
    // callers need to test only bus(). When that is set, sd() is set too.
    if (sd_ && sd_->open_system(&bus_) < 0) bus_ = nullptr;
  }
  ~Connection() {
    if (bus_) sd_->flush_close_unref(bus_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  const SdBusLibrary* sd() const { return sd_; }
  sd_bus* bus() const { return bus_; }

 private:
  const SdBusLibrary* sd_;
  sd_bus* bus_ = nullptr;
};

}  // namespace

void PointSystemBusAtNothing() {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tovrin-test/no-bus", 1);
}

StandInLogind::StandInLogind(bool with_logind) {
  const std::filesystem::path socket = dir_.path() / "socket";
  std::string config = kBusConfig;
  config.replace(config.find("SOCKET"), 6, socket.string());
  WriteBytes(dir_.path() / "bus.conf", config);
  // Before anything could connect: every bus client of this process and of
  // the daemons started here takes the system bus from this variable.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);
  // With --nofork the daemon stays the very process spawned here, so bus_ is the pid to watch and
  // to stop.
  bus_ = Spawn({"/usr/bin/dbus-daemon", "--config-file=" + (dir_.path() / "bus.conf").string(), "--nofork",
                "--nopidfile"},
               dir_.path() / "bus.log");
  if (bus_ < 0 || !WaitForSocket()) {
    Fail("the bus daemon did not start");
    return;
  }
  if (!with_logind) return;
  logind_ = Spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind"},
                  dir_.path() / "logind.log");
  if (logind_ < 0 || !WaitForLogind()) Fail("the logind template did not start");
}

StandInLogind::~StandInLogind() {
  // The mock is a client of the bus, so it is stopped while its bus still runs.
  Stop(logind_);
  Stop(bus_);
  PointSystemBusAtNothing();
}

void StandInLogind::Fail(const std::string& what) {
  failure_ = what + "\nbus: " + ReadBytes(dir_.path() / "bus.log") + "\nlogind: " + ReadBytes(dir_.path() / "logind.log");
}

bool StandInLogind::WaitForSocket() {
  const std::filesystem::path socket = dir_.path() / "socket";
  bool ended = false;
  PollFor([&] {
    std::error_code error;
    if (std::filesystem::exists(socket, error)) return true;
    // Reaped here, so that no other process that gets its number later is
    // ever signalled in its place.
    if (waitpid(bus_, nullptr, WNOHANG) == bus_) {
      bus_ = -1;
      ended = true;
    }
    // Returning true for a daemon that has ended stops the polling at once instead of waiting out
    // the limit.
    return ended;
  });
  std::error_code error;
  // PollFor's result cannot be used here, as it is also true when the daemon has ended, so the
  // outcome is judged again.
  return !ended && std::filesystem::exists(socket, error);
}

bool StandInLogind::WaitForLogind() {
  Connection connection;
  if (!connection.bus()) return false;
  const SdBusLibrary& sd = *connection.sd();
  // The question goes to the bus daemon itself, which can answer before the mock has claimed its
  // name. A failed call counts as not owned and is asked again in the next round.
  return PollFor([&] {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // sd-bus reads the type "b" into an int, so a C++ bool would be too small.
    int owned = 0;
    if (sd.call_method(connection.bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "NameHasOwner", &error, &reply, "s", kLogind) < 0 ||
        sd.read(reply, "b", &owned) < 0) {
      owned = 0;
    }
    sd.error_free(&error);
    if (reply) sd.message_unref(reply);
    return owned != 0;
  });
}

bool StandInLogind::AddManagerMethod(const std::string& name, const std::string& in_signature,
                                     const std::string& code) {
  Connection connection;
  if (!connection.bus()) return false;
  const SdBusLibrary& sd = *connection.sd();
  sd_bus_error error = SD_BUS_ERROR_NULL;
  // The five strings are the interface, the method name, its input signature, an empty output
  // signature and the Python code. The null reply pointer discards the answer.
  const int added = sd.call_method(connection.bus(), kLogind, kLogindPath, "org.freedesktop.DBus.Mock", "AddMethod",
                                   &error, nullptr, "sssss", "org.freedesktop.login1.Manager", name.c_str(),
                                   in_signature.c_str(), "", code.c_str());
  sd.error_free(&error);
  return added >= 0;
}

// An empty result can also mean that the bus could not be reached. A SuspendWithFlags call with
// the argument 1 comes back as that name with flags {1}, and a LockSessions call without arguments
// has empty flags.
std::vector<LogindCall> StandInLogind::TakeCalls() {
  std::vector<LogindCall> calls;
  Connection connection;
  if (!connection.bus()) return calls;
  const SdBusLibrary& sd = *connection.sd();
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  if (sd.call_method(connection.bus(), kLogind, kLogindPath, "org.freedesktop.DBus.Mock", "GetCalls", &error, &reply,
                     nullptr) >= 0 &&
      sd.enter_container(reply, 'a', "(tsav)") > 0) {
    // Each call: (time, method, arguments as variants).
    while (sd.enter_container(reply, 'r', "tsav") > 0) {
      uint64_t time = 0;
      const char* method = nullptr;
      LogindCall call;
      if (sd.read(reply, "ts", &time, &method) < 0) break;
      // Copied into a string here, because `method` points into the reply, which is released
      // below.
      call.method = method;
      if (sd.enter_container(reply, 'a', "v") > 0) {
        uint64_t value = 0;
        while (sd.read(reply, "v", "t", &value) > 0) call.flags.push_back(value);
        sd.exit_container(reply);
      }
      sd.exit_container(reply);
      calls.push_back(std::move(call));
    }
  }
  sd.error_free(&error);
  if (reply) sd.message_unref(reply);
  // The clearing runs even when the calls could not be read, and its own failure does not affect
  // what is returned.
  sd_bus_error cleared = SD_BUS_ERROR_NULL;
  sd.call_method(connection.bus(), kLogind, kLogindPath, "org.freedesktop.DBus.Mock", "ClearCalls", &cleared, nullptr,
                 nullptr);
  sd.error_free(&cleared);
  return calls;
}

}  // namespace tovrin::testing
