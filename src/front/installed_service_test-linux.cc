// The Linux service's state and unit with a stand-in systemctl whose
// is-active exits as a case says.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "base/testing.h"
#include "front/systemd_install.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

// Each case arranges the unit files and a fake systemctl, then checks what QueryInstalledUnit
// reports. Exit 0 reads as running, 3 as stopped and 1 as not known. With no unit the state is not
// installed although is-active would exit 0; without systemd it is not known, yet the paths are
// still read from the unit.
TEST(InstalledUnit, StateFromSystemctlAndPathsFromTheUnitSystemdPrefers) {
  TempDir dir;
  const std::string etc = (dir.path() / "etc.service").string();
  const std::string lib = (dir.path() / "lib.service").string();
  const std::string systemctl = (dir.path() / "systemctl").string();
  WriteBytes(lib, "[Service]\nExecStart=\"/usr/sbin/halvo\" srv -c\"/etc/tovrin/halvo.conf\"\n");
  const struct {
    bool etc_unit;
    bool lib_unit;
    bool have_systemd;
    int is_active;
    ServiceState state;
    const char* conf;  // nullptr: no command line
    const char* source;
  } cases[] = {
      {true, true, true, 0, ServiceState::kRunning, "/home/a b/h.conf", "etc"},
      {false, true, true, 3, ServiceState::kStopped, "/etc/tovrin/halvo.conf", "lib"},
      {false, true, true, 1, ServiceState::kNotKnown, "/etc/tovrin/halvo.conf", "lib"},
      {false, false, true, 0, ServiceState::kNotInstalled, nullptr, ""},
      {true, false, false, 0, ServiceState::kNotKnown, "/home/a b/h.conf", "etc"},
  };
  for (const auto& c : cases) {
    // The unit of the case before may still be there; removing an absent file is no error.
    std::filesystem::remove(etc);
    if (c.etc_unit) WriteBytes(etc, "[Unit]\nDescription=x\n\n[Service]\nExecStart=\"/opt/halvo\" srv -c\"/home/a b/h.conf\"\n");
    const std::string moved = lib + ".away";
    // The lib unit is written once before the loop, so a case without it only moves it away for
    // the query.
    if (!c.lib_unit) std::filesystem::rename(lib, moved);
    // With other arguments the script exits 9, a code no case uses, so the case's code comes back
    // only for this call.
    WriteBytes(systemctl, "#!/bin/sh\n[ \"$*\" = 'is-active --quiet halvoScheduler.service' ] || exit 9\nexit " +
                              std::to_string(c.is_active) + "\n");
    // A newly written file has no execute permission, and the script could not be started without
    // it.
    chmod(systemctl.c_str(), 0755);
    const InstalledService service = QueryInstalledUnit({etc, lib}, systemctl, c.have_systemd);
    if (!c.lib_unit) std::filesystem::rename(moved, lib);
    EXPECT_EQ(service.state, c.state) << c.source << " " << c.is_active;
    if (c.conf == nullptr) {
      EXPECT_FALSE(service.command_line);
    } else {
      ASSERT_TRUE(service.command_line);
      EXPECT_EQ(PathsOfCommandLine(*service.command_line).conf, Utf8ToUtf16(c.conf));
    }
    // The std::string makes this a comparison of characters, not of pointers.
    const std::string source = c.source[0] == 0 ? "" : c.source == std::string("etc") ? etc : lib;
    EXPECT_EQ(Utf16ToUtf8(service.source), source);
  }
}

}  // namespace
}  // namespace tovrin
