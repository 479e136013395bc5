// Linux only: the PAM transaction around a program started under another
// account. The PAM library is loaded at the first check, so that a service
// whose tasks never name an account does not carry it.
#pragma once

#include <mutex>
#include <string>

namespace tovrin {

/// One account's PAM transaction for one program start. It holds the
/// process-wide PAM lock from Check to its end: PAM modules are not
/// documented as safe to run on several threads at once.
class PamLogon {
 public:
  PamLogon() = default;
  PamLogon(const PamLogon&) = delete;
  PamLogon& operator=(const PamLogon&) = delete;
  /// Ends the transaction and lets the next one begin.
  ~PamLogon();

  /// Authenticates `user` with `password` under the PAM service "halvo" and
  /// checks that the account may be used now. False on any refusal, and when
  /// PAM cannot be loaded. Neither text is kept or written anywhere. A
  /// refusal returns at once: the delay that modules ask for after a failed
  /// password would only hold up every other launch, and nobody types here.
  bool Check(const std::string& user, const std::string& password);

  /// As Check, without authentication: only the account check, for a
  /// service that runs as root and starts a program as `user` as cron does.
  /// Modules are given no conversation; one that asks refuses.
  bool CheckAccount(const std::string& user);

  /// Establishes the account's credentials (the groups that modules such as
  /// pam_group add). Called in the child that becomes the user, after it has
  /// taken on the user's groups and before it gives up root, so that what
  /// the modules change is the program's and not the service's. False when a
  /// module refuses.
  bool EstablishCredentials();

  /// Deletes the credentials, in the service once the program has started.
  void DeleteCredentials();

 private:
  bool Begin(const std::string& user, const std::string* password);

  std::unique_lock<std::mutex> hold_;
  void* handle_ = nullptr;
};

/// Makes the checks read the PAM configuration from `folder` instead of the
/// system's (empty: the system's again). For tests.
void SetPamConfigFolder(const std::string& folder);

}  // namespace tovrin
