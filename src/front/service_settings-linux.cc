#include "front/service_settings.h"

namespace tovrin {
namespace {

int NoSetting(void*, uint32_t, void*) { return 0; }

}  // namespace

// The unit file carries both (front/systemd_unit.cc).
bool ApplyServiceSettings(void*, ChangeServiceSetting) { return true; }

ChangeServiceSetting PlatformChangeServiceSetting() { return NoSetting; }

}  // namespace tovrin
