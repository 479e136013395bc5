/*
 * Builds the reader's messages and hands each to the installed sink or, without one, to the log.
 * The functions for single errors only list the pieces of their wording; ReportErrorOf counts the
 * error, joins the pieces and delivers the text. Notes take a separate way that neither counts
 * them nor reaches the log. The sink, the error count and LineNumber are plain globals without a
 * lock.
 */
#include "config/report.h"

#include <initializer_list>

#include "log/log.h"

namespace tovrin {

int32_t LineNumber = 1;

namespace {

// Not owned: whoever installs a sink must set null again before destroying it.
DiagnosticSink* the_sink = nullptr;
// Never set back, so only the difference between two readings means something.
uint32_t errors_reported = 0;

// One piece of an error's text: a text, or a number, which is written
// with a blank before it as the log writes numbers.
struct Piece {
  // The constructors convert implicitly so that texts and numbers can be mixed in one braced list.
  // A piece only views its text, which must live until the call returns.
  Piece(TextView text) : text(text) {}         // NOLINT: written as the log's pieces are
  Piece(const char16_t* text) : text(text) {}  // NOLINT
  Piece(int32_t number) : number(number), is_number(true) {}  // NOLINT
  TextView text;
  int32_t number = 0;
  bool is_number = false;
};

// An error of line `line` (0: of the whole file).
void ReportErrorOf(int32_t line, std::initializer_list<Piece> pieces) {
  ++errors_reported;
  Text text;
  for (const Piece& piece : pieces) {
    if (piece.is_number) {
      text += u' ';
      text += DecimalText(piece.number);
    } else {
      text += piece.text;
    }
  }
  if (the_sink != nullptr) {
    // The diagnostic views a local text; a sink that keeps it must copy it.
    the_sink->Report({line, Severity::kError, text});
  } else {
    LogWriter({u"  ", text});
  }
}

void ReportError(std::initializer_list<Piece> pieces) { ReportErrorOf(LineNumber, pieces); }

}  // namespace

void SetDiagnosticSink(DiagnosticSink* sink) { the_sink = sink; }

bool NotesWanted() { return the_sink != nullptr && the_sink->WantsNotes(); }

uint32_t ErrorsReported() { return errors_reported; }

void ReportNote(Severity severity, int32_t line, TextView text) {
  if (NotesWanted()) the_sink->Report({line, severity, text});
}

void ReportBadParameter(TextView word) { ReportError({u"unknow parameter '", word, u"' in line", LineNumber}); }

void ReportBadValue(TextView text) { ReportError({u"unknow value '", text, u"' in line", LineNumber}); }

void ReportUnexpected(TextView text) { ReportError({u"unexpected '", text, u"' in line", LineNumber}); }

void ReportAlreadyPresent(TextView what, TextView name) {
  ReportError({what, u" '", name, u"' in line", LineNumber, u" already present", u"... ", u"skipped."});
}

void ReportNotPresent(TextView what, TextView block) {
  ReportError({u"don't present ", u"'", what, u"' for ", block, u" in line", LineNumber, u"... ", block,
               u" skipped."});
}

void ReportNoMemory(TextView what) {
  ReportError({u"no memory ", what, u" in line", LineNumber, u"... ", what, u" skipped."});
}

void ReportExpectedBrace() { ReportError({u"expected '{'", u" in line", LineNumber}); }

void ReportExpectedLabel() { ReportError({u"expected label name", u" in line", LineNumber}); }

void ReportTooManyIfs() { ReportError({u"too many 'if", u" in line", LineNumber}); }

void ReportUnknownLabel(TextView label) {
  ReportError({u"unknow value '", label, u"' in line", LineNumber, u"... ", u"task", u" skipped."});
}

void ReportNoEndif() {
  ReportError({u"don't present ", u"'", u"endif", u"' in line", LineNumber, u"... ", u"task", u" skipped."});
}

void ReportTooManySteps() {
  ReportError({u"too many steps", u" in line", LineNumber, u"... ", u"task", u" skipped."});
}

void ReportNoClosingBrace(TextView kind) {
  ReportError({u"no '}' for ", kind, u" in line", LineNumber, u"... ", kind, u" skipped."});
}

void ReportNoStatementRead() { ReportErrorOf(0, {u"no statement read: is the file UTF-16LE or UTF-8?"}); }

}  // namespace tovrin
