#include "front/account_lookup.h"

#include <errno.h>
#include <pwd.h>

#include <vector>

namespace tovrin {

AccountLookup LookUpAccount(const std::string& user) {
  passwd entry;
  passwd* found = nullptr;
  std::vector<char> buffer(4096);
  int error;
  while ((error = getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found != nullptr) return AccountLookup::kExists;
  // No entry and no error: the name is not known. ENOENT and the like also
  // say "not found" on some C libraries.
  if (error == 0 || error == ENOENT || error == ESRCH || error == EBADF || error == EPERM) {
    return AccountLookup::kMissing;
  }
  return AccountLookup::kUnknown;
}

}  // namespace tovrin
