/*
 * Passes the service's description and its restart actions, one record each, to a call the caller
 * supplies, so the same code drives ChangeServiceConfig2W or a recording function.
 */
#include <windows.h>

#include "front/service_settings.h"

namespace tovrin {
namespace {

int ChangeThroughTheManager(void* service, uint32_t level, void* info) {
  return ChangeServiceConfig2W(static_cast<SC_HANDLE>(service), level, info);
}

}  // namespace

bool ApplyServiceSettings(void* service, ChangeServiceSetting change) {
  Text description(kServiceDescription);
  SERVICE_DESCRIPTIONW about{reinterpret_cast<wchar_t*>(description.data())};
  const bool described = change(service, SERVICE_CONFIG_DESCRIPTION, &about) != 0;

  SC_ACTION actions[kRestartActions];
  for (SC_ACTION& action : actions) action = SC_ACTION{SC_ACTION_RESTART, kRestartDelayMs};
  // Zeroed, so lpRebootMsg and lpCommand are null, which tells the manager to leave those two
  // settings unchanged.
  SERVICE_FAILURE_ACTIONSW failure{};
  failure.dwResetPeriod = kFailureResetSeconds;
  failure.cActions = kRestartActions;
  failure.lpsaActions = actions;
  // Asked even when the description was refused; the results are joined only afterwards.
  const bool recovers = change(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failure) != 0;
  return described && recovers;
}

ChangeServiceSetting PlatformChangeServiceSetting() { return ChangeThroughTheManager; }

}  // namespace tovrin
