#include <sys/stat.h>

#include "config/conf_file_access.h"

namespace tovrin {

ConfFileAccess ConfFileAccessOf(const Text& path) {
  struct stat st;
  if (stat(Utf16ToUtf8(path).c_str(), &st) != 0) return ConfFileAccess::kNotKnown;
  // Root's group is the administrators'; any other group is other users.
  const bool others = (st.st_mode & S_IRWXO) != 0 || ((st.st_mode & S_IRWXG) != 0 && st.st_gid != 0);
  return others ? ConfFileAccess::kReadableByOthers : ConfFileAccess::kPrivate;
}

}  // namespace tovrin
