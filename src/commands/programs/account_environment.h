// The environment of a program started on Linux: the service's own, less
// what only the service may use; under another account, with the variables
// that name the user set to that user's, as switching user without a login
// shell does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace tovrin {

struct AccountNames {
  std::string user;   // the login name
  std::string home;   // the home folder
  std::string shell;  // the login shell
};

/// Returns `service` ("NAME=value" entries) without NOTIFY_SOCKET: the
/// service manager's socket is for the service's own reports, and a program
/// that speaks the same protocol would be taken for the service. Then each
/// of `variables` (the run's, "NAME=value" too; may be null) in place of an
/// entry of the same name.
std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& service,
                                            const std::vector<Text>* variables = nullptr);

/// Returns ProgramEnvironment(`service`, `variables`) without its HOME,
/// USER, LOGNAME and SHELL, followed by those four set to the account's.
std::vector<std::string> AccountEnvironment(const std::vector<std::string>& service, const AccountNames& account,
                                            const std::vector<Text>* variables = nullptr);

/// The name of the environment entry `entry` ("NAME=value"): up to its
/// first '=' after the first character, so that a Windows drive's folder
/// ("=C:=C:\") keeps its leading '='.
template <typename String>
std::basic_string_view<typename String::value_type> EnvironmentName(const String& entry) {
  const size_t equals = entry.find('=', 1);
  return std::basic_string_view<typename String::value_type>(entry).substr(0, equals);
}

/// Sets each of `variables` in `environment`, all "NAME=value": an entry of
/// the same name goes, the variable comes last. `ignore_case` compares names
/// as Windows does (ASCII letters without case).
template <typename String>
void SetVariables(std::vector<String>& environment, const std::vector<String>& variables, bool ignore_case) {
  using View = std::basic_string_view<typename String::value_type>;
  const auto same = [ignore_case](View a, View b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      auto x = a[i];
      auto y = b[i];
      if (ignore_case) {
        if (x >= 'a' && x <= 'z') x = static_cast<decltype(x)>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<decltype(y)>(y - 'a' + 'A');
      }
      if (x != y) return false;
    }
    return true;
  };
  for (const String& variable : variables) {
    const View name = EnvironmentName(variable);
    std::erase_if(environment, [&](const String& entry) { return same(EnvironmentName(entry), name); });
    environment.push_back(variable);
  }
}

}  // namespace tovrin
