#include "config/report.h"

#include "log/log.h"

namespace tovrin {

int32_t LineNumber = 1;

void ReportBadParameter(TextView word) {
  LogWriter({u"  ", u"unknow parameter '", word, u"' in line", LineNumber});
}

void ReportBadValue(TextView text) {
  LogWriter({u"  ", u"unknow value '", text, u"' in line", LineNumber});
}

void ReportUnexpected(TextView text) {
  LogWriter({u"  ", u"unexpected '", text, u"' in line", LineNumber});
}

void ReportAlreadyPresent(TextView what, TextView name) {
  LogWriter({u"  ", what, u" '", name, u"' in line", LineNumber, u" already present", u"... ",
             u"skipped."});
}

void ReportNotPresent(TextView what, TextView block) {
  LogWriter({u"  ", u"don't present ", u"'", what, u"' for ", block, u" in line", LineNumber,
             u"... ", block, u" skipped."});
}

void ReportNoMemory(TextView what) {
  LogWriter({u"  ", u"no memory ", what, u" in line", LineNumber, u"... ", what, u" skipped."});
}

}  // namespace tovrin
