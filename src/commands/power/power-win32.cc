#include <windows.h>

#include "commands/power/power.h"

namespace tovrin {
namespace {

// The process token is shared by every worker; each power command enables
// the privilege only around its own call.
class Win32Power : public PowerControl {
 public:
  bool OpenToken(PowerToken& token) override {
    HANDLE handle = nullptr;
    if (!::OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &handle)) return false;
    token = reinterpret_cast<PowerToken>(handle);
    return true;
  }

  bool LookupShutdownPrivilege(PowerPrivilege& privilege) override {
    LUID luid;
    if (!LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &luid)) return false;
    privilege = (static_cast<uint64_t>(static_cast<uint32_t>(luid.HighPart)) << 32) | luid.LowPart;
    return true;
  }

  bool AdjustShutdownPrivilege(PowerToken token, PowerPrivilege privilege, bool enable) override {
    TOKEN_PRIVILEGES privileges;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid.LowPart = static_cast<DWORD>(privilege);
    privileges.Privileges[0].Luid.HighPart = static_cast<LONG>(privilege >> 32);
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    // Succeeds also when the account lacks the privilege; only the last
    // error (ERROR_NOT_ALL_ASSIGNED) tells.
    AdjustTokenPrivileges(reinterpret_cast<HANDLE>(token), FALSE, &privileges, 0, nullptr, nullptr);
    return GetLastError() == ERROR_SUCCESS;
  }

  void CloseToken(PowerToken token) override { CloseHandle(reinterpret_cast<HANDLE>(token)); }

  bool ShutDown(bool force_apps_closed, bool reboot_after_shutdown) override {
    return InitiateSystemShutdownW(nullptr, nullptr, 0, force_apps_closed, reboot_after_shutdown) != FALSE;
  }

  bool SetPowerState(bool suspend, bool force) override {
    return ::SetSystemPowerState(suspend, force) != FALSE;
  }

  bool Lock() override {
    // Looked up in the already loaded USER32 rather than linked, so that a
    // system without the entry only fails the command.
    HMODULE user32 = GetModuleHandleW(L"USER32.DLL");
    if (!user32) return false;
    using LockFunction = BOOL(WINAPI*)();
    auto lock = reinterpret_cast<LockFunction>(reinterpret_cast<void*>(GetProcAddress(user32, "LockWorkStation")));
    return lock && lock() != FALSE;
  }
};

}  // namespace

PowerControl& PlatformPowerControl() {
  static Win32Power power;
  return power;
}

}  // namespace tovrin
