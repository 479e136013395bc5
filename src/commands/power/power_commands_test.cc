// The power and lock commands through a recording capability: which call
// each command makes with which flags, and the token and privilege steps
// around it. Nothing here reaches the machine.
#include "commands/power/power_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_testing.h"
#include "commands/power/power_testing.h"

namespace tovrin {
namespace {

using testing::RecordingPower;
using Calls = std::vector<std::string>;

// Only the power and lock calls, without the token and privilege steps.
Calls PlatformCalls(const Calls& calls) {
  // The order of the calls is kept, so a test can compare the filtered list against the commands
  // in the order it ran them.
  Calls kept;
  for (const std::string& call : calls) {
    // The two power calls are matched as prefixes because their recorded lines go on with the flag
    // values, as in "ShutDown force=1 reboot=0". "Lock" is recorded bare and compared whole.
    if (call.rfind("ShutDown", 0) == 0 || call.rfind("SetPowerState", 0) == 0 ||
        call == "Lock") {
      kept.push_back(call);
    }
  }
  return kept;
}

// Every command but the lock is written with 1, with 0 and without a number, and the last two must
// record the same line. The number works in opposite directions: `shutdown 1` gives force=1, while
// `suspend 1` gives force=0.
TEST(PowerCommands, EachCommandMakesItsCallWithTheFlagsOfItsNumber) {
  // Read as the service reads it, so that "no number" is what the reader
  // makes of a command written without one; run with the bound handlers.
  RecordingPower power;
  // The recorder has to exist before this run, because its constructor installs it as the power
  // control that the handlers ask for.
  EXPECT_EQ(testing::RunFirstTask(u"task t {\n"
                                  u"shutdown 1\nshutdown 0\nshutdown\n"
                                  u"reboot 1\nreboot 0\nreboot\n"
                                  u"suspend 1\nsuspend 0\nsuspend\n"
                                  u"hibernate 1\nhibernate 0\nhibernate\n"
                                  u"lockworkstation\n"
                                  u"}\n"),
            std::vector<Text>{u"task 't' started."})
      << "the commands log nothing";
  EXPECT_EQ(PlatformCalls(power.TakeCalls()), (Calls{
                                                  "ShutDown force=1 reboot=0",
                                                  "ShutDown force=0 reboot=0",
                                                  "ShutDown force=0 reboot=0",
                                                  "ShutDown force=1 reboot=1",
                                                  "ShutDown force=0 reboot=1",
                                                  "ShutDown force=0 reboot=1",
                                                  "SetPowerState suspend=1 force=0",
                                                  "SetPowerState suspend=1 force=1",
                                                  "SetPowerState suspend=1 force=1",
                                                  "SetPowerState suspend=0 force=0",
                                                  "SetPowerState suspend=0 force=1",
                                                  "SetPowerState suspend=0 force=1",
                                                  "Lock",
                                              }));
}

// NonZero narrows the argument to 32 bits and compares it with 0 without regard to sign. -1
// becomes 0xFFFFFFFF and 0x80000000 stays as it is, so both count as non-zero although a signed
// 32-bit reading makes them negative.
TEST(PowerCommands, AnyNonZeroNumberForces) {
  RecordingPower power;
  TaskContext context;
  ShutdownCommand(context, static_cast<uintptr_t>(intptr_t{-1}));
  SuspendCommand(context, 0x80000000);
  // One number means force=1 for shutdown and force=0 for suspend, since suspend forces only when
  // the number is 0.
  EXPECT_EQ(PlatformCalls(power.TakeCalls()),
            (Calls{"ShutDown force=1 reboot=0", "SetPowerState suspend=1 force=0"}));
}

// Each row turns off at most one answer and expects the calls to stop at that step, followed only
// by the clean-up that is due. The disable step appears only where enabling succeeded, and
// CloseToken only where a token was opened.
TEST(PowerCommands, ThePrivilegeIsHeldOnlyAroundTheCallAndTheTokenAlwaysClosed) {
  struct Case {
    const char* name;
    // The recorder's answers, in the order PowerAction asks for them. A false one makes the later
    // ones irrelevant, except that a refused call is still followed by disabling and closing.
    bool open_token, lookup, enable, call;
    Calls calls;
    uint32_t errorlevel;
  } cases[] = {
      {"accepted", true, true, true, true,
       {"OpenToken", "LookupShutdownPrivilege", "AdjustShutdownPrivilege 7 19 enable",
        "ShutDown force=0 reboot=1", "AdjustShutdownPrivilege 7 19 disable", "CloseToken 7"},
       0},
      {"call refused", true, true, true, false,
       {"OpenToken", "LookupShutdownPrivilege", "AdjustShutdownPrivilege 7 19 enable",
        "ShutDown force=0 reboot=1", "AdjustShutdownPrivilege 7 19 disable", "CloseToken 7"},
       1},
      {"privilege not held", true, true, false, true,
       {"OpenToken", "LookupShutdownPrivilege", "AdjustShutdownPrivilege 7 19 enable", "CloseToken 7"},
       1},
      {"privilege unknown", true, false, true, true,
       {"OpenToken", "LookupShutdownPrivilege", "CloseToken 7"},
       1},
      {"no token", false, true, true, true, {"OpenToken"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each row starts with an empty list and all answers true, and is
    // uninstalled again at the end of the round.
    RecordingPower power;
    power.open_token = c.open_token;
    power.lookup = c.lookup;
    power.enable = c.enable;
    power.call = c.call;
    TaskContext context;
    // A final 1 is either this value left alone (no token, no privilege) or the 1 that PowerAction
    // writes for a refused call. Only the accepted row ends at 0.
    context.errorlevel = 1;  // as the interpreter enters every handler
    RebootCommand(context, 0);
    EXPECT_EQ(power.TakeCalls(), c.calls);
    EXPECT_EQ(context.errorlevel, c.errorlevel);
    EXPECT_EQ(context.result, 0u);
  }
}

TEST(PowerCommands, LockWorkstationNeedsNoPrivilege) {
  for (const bool accepted : {true, false}) {
    RecordingPower power;
    power.lock = accepted;
    // The handler writes errorlevel only when the lock is accepted, so the 1 expected after a
    // refusal is the value it was entered with.
    EXPECT_EQ(testing::RunHandler(LockWorkstationCommand, 0), accepted ? 0u : 1u);
    // The list is compared unfiltered here, so a token or privilege step would fail the test.
    EXPECT_EQ(power.TakeCalls(), Calls{"Lock"});
  }
}

}  // namespace
}  // namespace tovrin
