// The environment of a program started under another account on Linux: the
// service's own, with the variables that name the user set to that user's,
// as switching user without a login shell does.
#pragma once

#include <string>
#include <vector>

namespace tovrin {

struct AccountNames {
  std::string user;   // the login name
  std::string home;   // the home folder
  std::string shell;  // the login shell
};

/// Returns `service` ("NAME=value" entries) without its HOME, USER, LOGNAME
/// and SHELL, followed by those four set to the account's.
std::vector<std::string> AccountEnvironment(const std::vector<std::string>& service, const AccountNames& account);

}  // namespace tovrin
