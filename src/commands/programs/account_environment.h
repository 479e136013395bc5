// The environment of a program started on Linux: the service's own, less
// what only the service may use; under another account, with the variables
// that name the user set to that user's, as switching user without a login
// shell does.
#pragma once

#include <string>
#include <vector>

namespace tovrin {

struct AccountNames {
  std::string user;   // the login name
  std::string home;   // the home folder
  std::string shell;  // the login shell
};

/// Returns `service` ("NAME=value" entries) without NOTIFY_SOCKET: the
/// service manager's socket is for the service's own reports, and a program
/// that speaks the same protocol would be taken for the service.
std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& service);

/// Returns ProgramEnvironment(`service`) without its HOME, USER, LOGNAME
/// and SHELL, followed by those four set to the account's.
std::vector<std::string> AccountEnvironment(const std::vector<std::string>& service, const AccountNames& account);

}  // namespace tovrin
