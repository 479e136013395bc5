#include "config/conf_file_access.h"

namespace tovrin {

// Not looked at on Windows yet: a check of the file's DACL for Users,
// Everyone and Authenticated Users would be tested only under Wine, whose
// file security is not Windows's. The warning is Linux only.
ConfFileAccess ConfFileAccessOf(const Text&) { return ConfFileAccess::kNotKnown; }

}  // namespace tovrin
