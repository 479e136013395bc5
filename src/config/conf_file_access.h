// Whether users other than the administrators can read the configuration
// file: a password in it is then theirs as well.
#pragma once

#include "base/text.h"

namespace tovrin {

enum class ConfFileAccess {
  kPrivate,           // only the administrators (and the service) can read it
  kReadableByOthers,  // other users can read it
  kNotKnown,          // the platform could not tell
};

/// Looks at the permissions of the file at `path`. On Linux any permission
/// bit for others, or any for a group other than root's, counts as readable
/// by others. On Windows this is not looked at: kNotKnown.
ConfFileAccess ConfFileAccessOf(const Text& path);

}  // namespace tovrin
