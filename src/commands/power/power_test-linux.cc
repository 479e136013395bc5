// The power and lock commands for real on Linux, against a stand-in logind
// on a private bus: which methods they call with which flags, and how a
// refusal, a missing logind or a missing bus end. The machine's own bus and
// logind are never reached: the bus address points at the stand-in (or at
// nothing) before the first bus call.
#include <sys/auxv.h>

#include <gtest/gtest.h>

#include <vector>

#include "commands/command_testing.h"
#include "commands/power/logind_testing.h"
#include "commands/power/power.h"
#include "commands/power/power_commands.h"

namespace tovrin {
namespace {

using testing::LogindCall;
using testing::StandInLogind;

class LogindPowerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::PointSystemBusAtNothing(); }
  void SetUp() override {
    // A secure-execution process would have the bus address ignored and
    // fall back to the machine's own bus.
    ASSERT_EQ(getauxval(AT_SECURE), 0u);
    InstallPowerControl(nullptr);  // the real capability
  }
  static void TearDownTestSuite() { testing::PointSystemBusAtNothing(); }

  // The template lacks the flag-taking methods that the commands call.
  static void AddFlagMethods(StandInLogind& logind, const char* code = "") {
    for (const char* method : {"PowerOffWithFlags", "RebootWithFlags", "SuspendWithFlags", "HibernateWithFlags"}) {
      ASSERT_TRUE(logind.AddManagerMethod(method, "t", code)) << method;
    }
  }
};

TEST_F(LogindPowerTest, CommandsCallLogindWithInhibitorsRespectedUnlessForced) {
  StandInLogind logind;
  ASSERT_EQ(logind.failure(), "");
  AddFlagMethods(logind);
  const struct {
    CommandHandler handler;
    uintptr_t argument;
    LogindCall call;
  } cases[] = {
      {ShutdownCommand, 0, {"PowerOffWithFlags", {1}}},  {ShutdownCommand, 1, {"PowerOffWithFlags", {0}}},
      {RebootCommand, 0, {"RebootWithFlags", {1}}},      {RebootCommand, 5, {"RebootWithFlags", {0}}},
      {SuspendCommand, 0, {"SuspendWithFlags", {0}}},    {SuspendCommand, 1, {"SuspendWithFlags", {1}}},
      {HibernateCommand, 0, {"HibernateWithFlags", {0}}}, {HibernateCommand, 1, {"HibernateWithFlags", {1}}},
      {LockWorkstationCommand, 0, {"LockSessions", {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call.method + " " + std::to_string(c.argument));
    EXPECT_EQ(testing::RunHandler(c.handler, c.argument), 0u);
    EXPECT_EQ(logind.TakeCalls(), std::vector<LogindCall>{c.call});
  }
}

TEST_F(LogindPowerTest, AnErrorReplyFails) {
  StandInLogind logind;
  ASSERT_EQ(logind.failure(), "");
  AddFlagMethods(logind,
                 "raise dbus.exceptions.DBusException('not allowed', name='org.freedesktop.DBus.Error.AccessDenied')");
  ASSERT_TRUE(logind.AddManagerMethod(
      "LockSessions", "",
      "raise dbus.exceptions.DBusException('not allowed', name='org.freedesktop.DBus.Error.AccessDenied')"));
  for (const CommandHandler handler :
       {ShutdownCommand, RebootCommand, SuspendCommand, HibernateCommand, LockWorkstationCommand}) {
    EXPECT_EQ(testing::RunHandler(handler, 0), 1u);
  }
  EXPECT_EQ(logind.TakeCalls().size(), 5u) << "each command asked once";
}

TEST_F(LogindPowerTest, NoLogindOrNoBusFails) {
  {
    StandInLogind bus_only(false);
    ASSERT_EQ(bus_only.failure(), "");
    EXPECT_EQ(testing::RunHandler(ShutdownCommand, 0), 1u);
    EXPECT_EQ(testing::RunHandler(LockWorkstationCommand, 0), 1u);
  }
  // The stand-in is gone and the address leads nowhere.
  for (const CommandHandler handler :
       {ShutdownCommand, RebootCommand, SuspendCommand, HibernateCommand, LockWorkstationCommand}) {
    EXPECT_EQ(testing::RunHandler(handler, 1), 1u);
  }
}

}  // namespace
}  // namespace tovrin
