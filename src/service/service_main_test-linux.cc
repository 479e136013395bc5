// The service run in this process: stops that come before the stop event
// exists or during the pause after the last dispatch. Linux only: on
// Windows the handler can be registered only in a process the service
// manager started, so the Windows end-to-end test covers the pause there.
#include "service/service_main.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "base/local_time.h"
#include "base/paths.h"
#include "base/sync.h"
#include "base/testing.h"
#include "exec/exec_testing.h"
#include "exec/interpreter.h"
#include "service/service_host.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

// Local time `seconds` from now, as starttime takes it.
std::string StartTimeAhead(int seconds) {
  SystemTime local;
  UtcToLocal(CurrentUtc() + seconds * kTicksPerSecond, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.year, local.month, local.day,
                local.hour, local.minute, local.second);
  return text;
}

// ServiceMain on a thread of its own. Whatever a failed test leaves running
// is stopped and joined.
class ServiceRun {
 public:
  ServiceRun() : thread_([this] {
    ServiceMain();
    ended_.Set();
  }) {}
  ~ServiceRun() {
    if (!ended_.IsSignaled()) ServiceControlHandler(kControlStop);
    thread_.join();
  }
  /// Whether the service has ended within `ms`.
  bool EndsWithin(uint32_t ms) { return ended_.Wait(ms) == WaitResult::kSignaled; }

 private:
  Event ended_{Event::Mode::kManualReset, false};
  std::thread thread_;
};

class ServiceMainTest : public ::testing::Test {
 protected:
  void WriteConfiguration(const std::string& text) {
    WriteBytes(dir_.path() / "service.conf", text);
    ConfPath = dir_.File("service.conf");
  }
  void TearDown() override {
    ConfPath.reset();
    SetCommandTable(nullptr);
  }

  TempDir dir_;
  CapturedLog log_;
};

TEST_F(ServiceMainTest, AStopBeforeTheStopEventExistsTakesEffectAtTheFirstWait) {
  WriteConfiguration("task later {\n  sleep 100\n}\njob {\n  task later\n  starttime " +
                     StartTimeAhead(3600) + "\n  period 3600\n}\n");
  // As a signal in the first moments of the process does.
  ServiceControlHandler(kControlStop);
  ServiceRun run;
  ASSERT_TRUE(run.EndsWithin(20000)) << "the stop was lost: the service waits for its job";
  const std::vector<Text> expected = {u"Starting halvo... ", u"Started.", u"Stopping halvo... ", u"Stopped."};
  std::vector<Text> got;
  for (const Text& entry : log_.Entries()) {
    if (entry[0] != u' ') got.push_back(entry);  // the reader's lines aside
  }
  EXPECT_EQ(got, expected);
}

TEST_F(ServiceMainTest, AStopDuringThePauseAfterTheLastDispatchEndsThePause) {
  WriteConfiguration("task once {\n  sleep 100\n}\njob {\n  task once\n  starttime " + StartTimeAhead(2) +
                     "\n}\n");
  ServiceRun run;
  log_.WaitFor(u"task 'once' started.");
  ServiceControlHandler(kControlStop);
  // Waiting out the pause would take 19 s.
  ASSERT_TRUE(run.EndsWithin(9000)) << "the stop waited for the pause";
  // The task, still in its sleep, is stopped as at any stop.
  std::vector<Text> service_lines;
  for (const Text& entry : log_.Entries()) {
    if (entry.find(u"task") == Text::npos) service_lines.push_back(entry);
  }
  ASSERT_GE(service_lines.size(), 3u);
  const std::vector<Text> tail(service_lines.end() - 3, service_lines.end());
  EXPECT_EQ(tail, (std::vector<Text>{u"No more jobs.", u"Stopping halvo... ", u"Stopped."}));
}

TEST_F(ServiceMainTest, APasswordThatOtherUsersCanReadIsWarnedOfOnceAfterTheRead) {
  const Text warning = u" Warning: configuration file '" + dir_.File("service.conf") +
                       u"' holds an apppassword and can be read by other users.";
  for (const mode_t mode : {0644, 0600}) {
    SCOPED_TRACE(mode);
    WriteConfiguration("task t {\n  appuser nobody\n  apppassword s3cr3t-word\n  runapp /bin/true\n}\n");
    ASSERT_EQ(chmod((dir_.path() / "service.conf").c_str(), mode), 0);
    CapturedLog log;  // each run closes the log it had
    {
      ServiceRun run;  // no job: it stops by itself
      ASSERT_TRUE(run.EndsWithin(20000));
    }
    const std::vector<Text> entries = log.Entries();
    const auto read = std::find(entries.begin(), entries.end(), Text(u" Readed."));
    ASSERT_NE(read, entries.end());
    if (mode == 0644) {
      ASSERT_NE(read + 1, entries.end());
      EXPECT_EQ(*(read + 1), warning);
      EXPECT_EQ(std::count(entries.begin(), entries.end(), warning), 1);
    } else {
      EXPECT_EQ(std::count(entries.begin(), entries.end(), warning), 0);
    }
    for (const Text& entry : entries) EXPECT_EQ(entry.find(u"s3cr3t"), Text::npos);
  }
}

}  // namespace
}  // namespace tovrin
