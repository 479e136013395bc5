// Whether a user account exists on this computer, for what `halvo import`
// writes beside an `appuser`.
#pragma once

#include <string>

namespace tovrin {

enum class AccountLookup { kExists, kMissing, kUnknown };

/// Looks `user` up in the system's account database. kUnknown when the
/// database cannot be asked (Windows: accounts are not looked up here).
AccountLookup LookUpAccount(const std::string& user);

}  // namespace tovrin
