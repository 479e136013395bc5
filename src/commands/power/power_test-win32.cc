// The power and lock commands for real, under Wine only: there the power
// calls are stubs that accept and do nothing, and LockWorkStation refuses.
// On any other Windows these tests would act on the machine, so they skip.
#include <windows.h>

#include <gtest/gtest.h>

#include "commands/command_testing.h"
#include "commands/power/power.h"
#include "commands/power/power_commands.h"

namespace tovrin {
namespace {

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(Win32Power, WineAcceptsThePowerCallsAndRefusesTheLock) {
  if (!UnderWine()) GTEST_SKIP() << "would shut this computer down";
  InstallPowerControl(nullptr);
  for (const uintptr_t number : {0, 1}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(testing::RunHandler(ShutdownCommand, number), 0u);
    EXPECT_EQ(testing::RunHandler(RebootCommand, number), 0u);
    EXPECT_EQ(testing::RunHandler(SuspendCommand, number), 0u);
    EXPECT_EQ(testing::RunHandler(HibernateCommand, number), 0u);
  }
  EXPECT_EQ(testing::RunHandler(LockWorkstationCommand, 0), 1u);
}

TEST(Win32Power, ThePrivilegeIsDisabledAfterTheCall) {
  if (!UnderWine()) GTEST_SKIP() << "would shut this computer down";
  InstallPowerControl(nullptr);
  ASSERT_EQ(testing::RunHandler(ShutdownCommand, 0), 0u);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  LUID shutdown;
  ASSERT_TRUE(LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &shutdown));
  PRIVILEGE_SET set = {};
  set.PrivilegeCount = 1;
  set.Control = PRIVILEGE_SET_ALL_NECESSARY;
  set.Privilege[0].Luid = shutdown;
  BOOL enabled = TRUE;
  EXPECT_TRUE(PrivilegeCheck(token, &set, &enabled));
  EXPECT_FALSE(enabled);
  CloseHandle(token);
}

}  // namespace
}  // namespace tovrin
