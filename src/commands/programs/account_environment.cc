/*
 * Builds a program's environment by copying the service's entries and replacing some by name.
 * AccountEnvironment starts from ProgramEnvironment's result and adds the account's values last,
 * so these win over both the service's entries and the run's variables.
 */
#include "commands/programs/account_environment.h"

#include <array>
#include <string_view>

namespace tovrin {

std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& service,
                                            const std::vector<Text>* variables) {
  std::vector<std::string> environment;
  for (const std::string& entry : service) {
    if (EnvironmentName(entry) != "NOTIFY_SOCKET") environment.push_back(entry);
  }
  if (variables != nullptr) {
    std::vector<std::string> own;
    for (const Text& variable : *variables) own.push_back(Utf16ToUtf8(variable));
    // Names are compared with case, so "Path" and "PATH" stay two separate variables.
    SetVariables(environment, own, false);
  }
  return environment;
}

std::vector<std::string> AccountEnvironment(const std::vector<std::string>& service, const AccountNames& account,
                                            const std::vector<Text>* variables) {
  const std::array<std::pair<std::string_view, const std::string*>, 4> own = {{
      {"HOME", &account.home},
      {"USER", &account.user},
      {"LOGNAME", &account.user},
      {"SHELL", &account.shell},
  }};
  std::vector<std::string> environment;
  for (const std::string& entry : ProgramEnvironment(service, variables)) {
    const std::string_view name = EnvironmentName(entry);
    bool replaced = false;
    for (const auto& [own_name, value] : own) replaced = replaced || name == own_name;
    // Old entries are dropped before the account's are appended, so each of the four names occurs
    // once: "HOME=/root" gives way to a single "HOME=/home/user" at the end.
    if (!replaced) environment.push_back(entry);
  }
  for (const auto& [name, value] : own) environment.push_back(std::string(name) + "=" + *value);
  return environment;
}

}  // namespace tovrin
