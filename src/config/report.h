// The reader's messages. Each error begins, in the log, with two blanks and
// names the line being read; the statement or block in question is dropped
// and reading goes on.
//
// Every message goes to one sink as {line, severity, text}. The service's
// sink writes errors into the log, one entry each; `halvo check` installs
// its own, which also asks for warnings (what the reader accepts but almost
// surely misreads) and hints (what explains an error). Nothing computes
// those for the service, whose log stays as it always was.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tovrin {

/// Number of the configuration line being read: 1 at the start of a read,
/// plus one for every line feed passed. Every reader message quotes it.
extern int32_t LineNumber;

enum class Severity : uint8_t {
  kError,    // the statement or block was dropped
  kWarning,  // read, but not as it was most likely meant
  kHint,     // explains the error reported just before it
};

/// One message of the reader. `text` is the message without the two
/// blanks that the log puts before it; an error's text quotes its line as
/// " in line N", a warning's and a hint's do not.
struct Diagnostic {
  int32_t line;
  Severity severity;
  TextView text;
};

class DiagnosticSink {
 public:
  /// Whether warnings and hints are wanted; the reader looks for them only
  /// then.
  virtual bool WantsNotes() const { return false; }
  virtual void Report(const Diagnostic& diagnostic) = 0;

 protected:
  ~DiagnosticSink() = default;
};

/// Sends the reader's messages to `sink`; null sends them to the log again,
/// as log entries, errors only.
void SetDiagnosticSink(DiagnosticSink* sink);

/// Whether the sink wants warnings and hints.
bool NotesWanted();

/// Errors reported since the process started: a statement was rejected when
/// the count moved while it was handled.
uint32_t ErrorsReported();

/// A warning or a hint about `line`; dropped unless notes are wanted.
void ReportNote(Severity severity, int32_t line, TextView text);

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

/// "expected '{' in line N": a job statement, or a task named at top
/// level, without its block.
void ReportExpectedBrace();

/// "expected label name in line N": a goto without its label.
void ReportExpectedLabel();

/// "too many 'if in line N": more nested ifs than a task can hold.
void ReportTooManyIfs();

/// "unknow value 'LABEL' in line N... task skipped.": a goto to a label
/// that the task does not define.
void ReportUnknownLabel(TextView label);

/// "don't present 'endif' in line N... task skipped.": an if left open at
/// the task's closing brace.
void ReportNoEndif();

/// "too many steps in line N... task skipped."
void ReportTooManySteps();

/// "no '}' for KIND in line N... KIND skipped.": a block that the end of
/// the file left open.
void ReportNoClosingBrace(TextView kind);

/// "no statement read: is the file UTF-16LE or UTF-8?", of the whole file:
/// the one message for a file that is not empty but gave the reader no
/// statement, which is what a file in another encoding usually gives.
void ReportNoStatementRead();

}  // namespace tovrin
