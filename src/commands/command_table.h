// Which handler runs each command keyword. The keyword table says what a
// keyword is; the handlers of the commands that act on the computer live in
// this folder, so the table that tasks run with is a copy of the keyword
// table with every command this build carries bound to its handler.
#pragma once

#include "config/keywords.h"

namespace tovrin {

/// Returns the keyword table with every carried command's handler bound
/// (kKeywordCount rows, same order and indexes). Made once; lives for the
/// process.
const Keyword* CommandTable();

}  // namespace tovrin
