// Linux only: checks an account's password with PAM before a program starts
// under that account. The PAM library is loaded at the first check, so that
// a service whose tasks never name an account does not carry it.
#pragma once

#include <string>

namespace tovrin {

/// Authenticates `user` with `password` under the PAM service "halvo" and
/// checks that the account may be used now. False on any refusal, and when
/// PAM cannot be loaded. Neither text is kept or written anywhere.
bool CheckAccountPassword(const std::string& user, const std::string& password);

/// Makes the checks read the PAM configuration from `folder` instead of the
/// system's (empty: the system's again). For tests.
void SetPamConfigFolder(const std::string& folder);

}  // namespace tovrin
