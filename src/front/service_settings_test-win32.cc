// What install asks of the service manager besides the registration; a
// recording stand-in takes the calls, since Wine keeps no failure actions.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "front/service_settings.h"

namespace tovrin {
namespace {

// What Record saw, copied out of the pointers it was given: the structures and the action array
// are locals of ApplyServiceSettings and are gone by the time a test compares them.
struct Recorded {
  std::vector<uint32_t> levels;
  Text description;
  DWORD reset_period = 0;
  std::vector<SC_ACTION> actions;
  bool reboot_message = false;
  bool command = false;
  int answer = 1;
};
// Record is passed as a plain function pointer and can't capture anything, so it finds the running
// test's record here. A test sets this before the call and clears it at the end, because the
// record is its own local.
Recorded* recorded = nullptr;

int Record(void* service, uint32_t level, void* info) {
  EXPECT_EQ(service, reinterpret_cast<void*>(0x1234));
  recorded->levels.push_back(level);
  if (level == SERVICE_CONFIG_DESCRIPTION) {
    recorded->description = reinterpret_cast<const char16_t*>(static_cast<SERVICE_DESCRIPTIONW*>(info)->lpDescription);
  } else if (level == SERVICE_CONFIG_FAILURE_ACTIONS) {
    const auto* failure = static_cast<SERVICE_FAILURE_ACTIONSW*>(info);
    recorded->reset_period = failure->dwResetPeriod;
    // The structure holds only a pointer and a count, so the actions themselves are copied.
    recorded->actions.assign(failure->lpsaActions, failure->lpsaActions + failure->cActions);
    recorded->reboot_message = failure->lpRebootMsg != nullptr;
    recorded->command = failure->lpCommand != nullptr;
  }
  return recorded->answer;
}

TEST(ServiceSettings, DescriptionAndARestartAfterEveryCrash) {
  Recorded record;
  recorded = &record;
  EXPECT_TRUE(ApplyServiceSettings(reinterpret_cast<void*>(0x1234), Record));
  EXPECT_EQ(record.levels, (std::vector<uint32_t>{SERVICE_CONFIG_DESCRIPTION, SERVICE_CONFIG_FAILURE_ACTIONS}));
  EXPECT_EQ(record.description, Text(u"Runs the tasks of halvo.conf at their times"));
  EXPECT_EQ(record.reset_period, 86400u) << "a day without a failure starts the count again";
  ASSERT_EQ(record.actions.size(), 3u) << "first, second and every later failure";
  for (const SC_ACTION& action : record.actions) {
    EXPECT_EQ(action.Type, SC_ACTION_RESTART);
    EXPECT_EQ(action.Delay, 5000u);
  }
  // Null for both means the manager is asked neither to broadcast a restart message nor to run a
  // command.
  EXPECT_FALSE(record.reboot_message);
  EXPECT_FALSE(record.command);
  recorded = nullptr;
}

TEST(ServiceSettings, ARefusalIsSaidButBothAreAsked) {
  Recorded record;
  // Zero is how ChangeServiceConfig2W reports failure; two recorded levels then prove that the
  // first refusal did not cut the second call off.
  record.answer = 0;
  recorded = &record;
  EXPECT_FALSE(ApplyServiceSettings(reinterpret_cast<void*>(0x1234), Record));
  EXPECT_EQ(record.levels.size(), 2u);
  recorded = nullptr;
}

}  // namespace
}  // namespace tovrin
