// `halvo reload`: the installed service reads its configuration again, once
// the file has been read here as `halvo check` reads it, so that a file with
// errors never reaches the service.
#pragma once

#include <vector>

#include "base/text.h"

namespace tovrin {

/// Exit codes.
inline constexpr int kReloadSent = 0;
inline constexpr int kReloadNotSent = 1;     // the service could not be asked (said why)
inline constexpr int kReloadBadOption = 2;   // usage on standard error
inline constexpr int kReloadRefused = 3;     // the reader reported something: not sent

/// `halvo reload [-cCONF] [--force]`: checks CONF (the installed service's
/// configuration unless given) and, when the reader reports nothing
/// (warnings do not count) or with --force, asks the service to reload.
int RunReloadVerb(const std::vector<Text>& arguments);

}  // namespace tovrin
