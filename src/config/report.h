// The reader's messages. Each is one log entry that begins with two blanks
// and names the line being read; the statement or block in question is
// dropped and reading goes on.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tovrin {

/// Number of the configuration line being read: 1 at the start of a read,
/// plus one for every line feed passed. Every reader message quotes it.
extern int32_t LineNumber;

/// "unknow parameter 'WORD' in line N": a word that is no keyword here.
void ReportBadParameter(TextView word);

/// "unknow value 'TEXT' in line N": a value its statement cannot take.
void ReportBadValue(TextView text);

/// "unexpected 'TEXT' in line N": a statement with nothing to belong to.
void ReportUnexpected(TextView text);

/// "WHAT 'NAME' in line N already present... skipped."
void ReportAlreadyPresent(TextView what, TextView name);

/// "don't present 'WHAT' for BLOCK in line N... BLOCK skipped."
void ReportNotPresent(TextView what, TextView block);

/// "no memory WHAT in line N... WHAT skipped."
void ReportNoMemory(TextView what);

}  // namespace tovrin
