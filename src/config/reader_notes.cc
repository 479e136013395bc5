/*
 * Adds notes to what the configuration reader reports: how a loosely written value was read, what
 * a refused one lacks, and which jobs, blocks or conditions will not act as written. The reader
 * calls BeforeKeyword, then the decoder, then AfterKeyword, which parses the saved value again to
 * explain it. Between statements the class remembers the opening line and the setting lines of the
 * block at each depth, the open ifs of the task, and the crontime and starttime lines of the job.
 * BeforeClose and AfterLeftOpen use these when a block ends. The reader's state is taken as const,
 * so the notes do not alter what is compiled.
 */
#include "config/reader_notes.h"

#include "base/local_time.h"
#include "config/cron_field.h"
#include "config/keywords.h"
#include "config/parse_integer.h"
#include "config/report.h"

namespace tovrin {
namespace {

bool IsInlineBlank(char16_t c) { return c == 32 || c == 9 || c == 160; }

const char16_t* SkipBlanks(const char16_t* p) {
  while (IsInlineBlank(*p)) ++p;
  return p;
}

Text Quoted(TextView text) { return u"'" + Text(text) + u"'"; }

Text KeywordName(int keyword) { return Widen(KeywordTable[keyword].name); }

TextView KindOf(uint32_t context) { return context == CtxJob ? u"job" : u"task"; }

void Note(Severity severity, int32_t line, const Text& text) { ReportNote(severity, line, text); }

// Shows the 32 bits as an unsigned number: -1 becomes 4294967295.
Text Unsigned(int32_t n) { return DecimalText(static_cast<uint32_t>(n)); }

// A unit written after a number, and how many of the keyword's own units
// it stands for.
struct Unit {
  // Spellings in lower case, as UnitNamed compares them; a nullptr fills a spare place and is
  // skipped there.
  const char16_t* words[4];
  const char16_t* name;
  uint64_t in_ms;  // the unit in milliseconds
};
constexpr Unit kUnits[] = {
    {{u"ms", u"msec", u"millisecond", u"milliseconds"}, u"millisecond", 1},
    {{u"s", u"sec", u"second", u"seconds"}, u"second", 1000},
    {{u"m", u"min", u"minute", u"minutes"}, u"minute", 60'000},
    {{u"h", u"hour", u"hours", u"hr"}, u"hour", 3'600'000},
    {{u"d", u"day", u"days", nullptr}, u"day", 86'400'000},
};

// "1 second", "10 seconds".
Text Count(uint64_t n, TextView unit) {
  return DecimalText(static_cast<int64_t>(n)) + u" " + Text(unit) + (n == 1 ? u"" : u"s");
}

// Takes the leading ASCII letters as the unit's name, in either case, and ignores what follows
// them: "Min." gives minute, "minx" gives nullptr.
const Unit* UnitNamed(TextView rest) {
  size_t length = 0;
  while (length < rest.size() && ((rest[length] >= u'a' && rest[length] <= u'z') ||
                                  (rest[length] >= u'A' && rest[length] <= u'Z'))) {
    ++length;
  }
  if (length == 0) return nullptr;
  Text word(rest.substr(0, length));
  for (char16_t& c : word) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  for (const Unit& unit : kUnits) {
    for (const char16_t* name : unit.words) {
      if (name != nullptr && word == name) return &unit;
    }
  }
  return nullptr;
}

// What a condition's operator reads as, in the order the decoder tries them.
struct Operator {
  const char16_t* text;
  const char16_t* read_as;
};
// The first match wins, so an operator of two characters must stand before the one that begins it:
// with "<" first, "<=5" would be read as "<" followed by "=5".
constexpr Operator kOperators[] = {{u"==", u"=="}, {u"!=", u"!="}, {u"<>", u"!="}, {u"<=", u"<="},
                                   {u">=", u">="}, {u"=", u"=="},  {u"<", u"<"},   {u">", u">"}};

struct CronField {
  const char16_t* name;
  uint32_t lower;
  uint32_t upper;
};
// In the order in which the fields are written; CronHint uses the index as the count of fields
// already read.
constexpr CronField kCronFields[5] = {
    {u"minute", 0, 59}, {u"hour", 0, 23}, {u"day of the month", 1, 31}, {u"month", 1, 12}, {u"day of the week", 0, 6}};

// Whether a cron specification can match any date: when only the days of
// the month are restricted, one of them must exist in one of its months.
bool CronMatchesSomeDate(const CronSpec& cron) {
  constexpr uint32_t kEveryDay = 0xFFFFFFFEu;  // bits 1..31
  constexpr uint16_t kEveryWeekday = 0x7F;
  if ((cron.weekdays & kEveryWeekday) != kEveryWeekday) return true;  // the weekdays match by themselves
  if ((cron.days & kEveryDay) == kEveryDay) return true;
  // February counts 29 days, so a crontime for 29 February matches some date, though not in each
  // year.
  static constexpr int kLongest[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month) {
    if ((cron.months & (1u << month)) == 0) continue;
    // Bits 1 up to the month's last day. A 31-day month needs its own case because a shift by 32
    // is undefined. For February the mask is bits 1 to 29, so a crontime for its days 30 and 31
    // leaves nothing.
    const uint32_t days_of_month = (kLongest[month] == 31 ? 0xFFFFFFFFu : (1u << (kLongest[month] + 1)) - 1) & ~1u;
    if ((cron.days & days_of_month) != 0) return true;
  }
  return false;
}

// The settings that a later one in the same block replaces without a word.
bool IsSetting(int keyword) {
  switch (keyword) {
    case kKwTask:
    case kKwStartTime:
    case kKwPeriod:
    case kKwResumeForRun:
    case kKwCatchUp:
    case kKwOverlap:
    case kKwTimeLimit:
    case kKwOutputLimit:
    case kKwLogStart:
    case kKwLogEnd:
    case kKwWaitThreads:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Saves the statement as it stands before decoding, since opening a block changes the depth and
// the context. The value has already been lower-cased if its keyword asks for that.
void ReaderNotes::BeforeKeyword(int keyword, const ReaderState& state) {
  keyword_ = keyword;
  value_.assign(state.value, state.value_length);
  depth_before_ = state.depth;
  context_ = state.Context();
  // Must be taken now: after decoding, the flag could not tell an earlier crontime of this job
  // from the present one.
  had_cron_ = context_ == CtxJob && (state.open_job.flags & HasCron) != 0;
}

// Chooses the notes by the kind of the keyword's argument. The reader passes rejected as true when
// the error count rose during decoding.
void ReaderNotes::AfterKeyword(const ReaderState& state, bool rejected) {
  const Keyword& row = KeywordTable[keyword_];
  switch (row.kind) {
    case ArgNumber:
    case ArgNumberPair:
    case ArgSeconds:
      NumberNotes(rejected);
      break;
    case ArgCondition:
      ConditionNotes(rejected);
      break;
    case ArgTimeLimit:
      if (rejected) TimeLimitHint();
      break;
    case ArgCronSpec:
      if (rejected && !had_cron_) CronHint();
      if (!rejected) {
        // Kept until the job closes, because the wording of that warning depends on the starttime,
        // which may come later in the block.
        cron_line_ = LineNumber;
        cron_text_ = value_;
        cron_matches_nothing_ = !CronMatchesSomeDate(state.open_job.cron);
      }
      break;
    case ArgDateTime:
      if (!rejected) start_line_ = LineNumber;
      break;
    case ArgBlock:
      // A statement of this kind may also just name a task, so the grown depth is what shows that
      // a block was opened.
      if (state.depth > depth_before_) BlockOpened(state);
      // Meant for a reference to an unknown task. A value that ends in '{' was written as a new
      // block, and a name that is already known must have been refused for another reason.
      if (rejected && (value_.empty() || value_.back() != u'{') && row.parameter == CtxTask &&
          state.task_names.find(value_) == state.task_names.end()) {
        Note(Severity::kHint, LineNumber,
             u"no task of that name above line " + DecimalText(LineNumber) +
                 (context_ == CtxTop && keyword_ == kKwTask ? u": a new task block ends its line with '{'" : u""));
      }
      break;
    default:
      break;
  }
  // Parameters 0, 1 and 2 are if, else and endif. An if with a condition gets here after
  // ConditionNotes, so it can receive both kinds of note.
  if ((row.flags & FlowControl) != 0 && row.parameter <= 2) IfNotes(rejected);
  // A task block at the top level is a new task; in a job, its task.
  if (!rejected && IsSetting(keyword_) && (keyword_ != kKwTask || context_ == CtxJob)) RepeatNotes();
}

// Under a refused time limit: what it takes, and for a number with a unit
// the limit that was surely meant.
void ReaderNotes::TimeLimitHint() {
  const char16_t* value = value_.c_str();
  const char16_t* end;
  bool fits;
  const int32_t n = ParseInteger(value, &end, &fits);
  // A unit is looked for only after a positive number that fits; otherwise the general hint stands
  // alone.
  const Unit* unit = end != value && fits && n > 0 ? UnitNamed(SkipBlanks(end)) : nullptr;
  Text text = u"a time limit is a whole number of seconds, 1 or more, written alone";
  if (unit != nullptr && unit->in_ms % 1000 == 0) {
    // For "5 min" this is 5 * (60000 / 1000) = 300, so the hint offers 'timelimit 300'.
    // Milliseconds were ruled out above, as they make no whole second.
    const uint64_t seconds = static_cast<uint64_t>(n) * (unit->in_ms / 1000);
    if (seconds <= 0x7FFFFFFF) {
      text += u"; " + Count(static_cast<uint32_t>(n), unit->name) + u" would be 'timelimit " +
              DecimalText(static_cast<int64_t>(seconds)) + u"'";
    }
  }
  Note(Severity::kHint, LineNumber, text);
}

// Explains a number that has more text around it than was used. The same wording serves as a hint
// under an error and as a warning when the value was accepted.
void ReaderNotes::NumberNotes(bool rejected) {
  const Severity severity = rejected ? Severity::kHint : Severity::kWarning;
  const char16_t* value = value_.c_str();
  const char16_t* end;
  bool fits;
  const int32_t n = ParseInteger(value, &end, &fits);
  // A number beyond 32 bits is a bad value to its decoder, and its low bits would only mislead
  // here.
  if (!fits || value_.empty()) return;
  const bool any = end != value;

  if (KeywordTable[keyword_].kind == ArgNumberPair) {
    if (!any || *end == 0) return;
    // Whatever single unit follows the first number is taken as the separator, so "3,4" and "3x4"
    // give the same pair.
    const char16_t* second_text = end + 1;
    const char16_t* second_end;
    const int32_t second = ParseInteger(second_text, &second_end, nullptr);
    const char16_t* rest = SkipBlanks(second_end);
    if (*rest == 0) return;
    // Each half is shown as its low 16 bits: 65537 appears as 1, and -1 as 65535.
    const Text read_as = DecimalText(n & 0xFFFF) + u"," + DecimalText(second & 0xFFFF);
    // For "10,x" nothing is read after the separator, so the note says 10,0 and quotes 'x'.
    if (second_end == second_text) {
      Note(severity, LineNumber,
           Quoted(value_) + u" is read as " + read_as + u": " + Quoted(rest) + u" after the separator is not a number");
    } else {
      Note(severity, LineNumber,
           Quoted(value_) + u" is read as " + read_as + u": the " + Quoted(rest) + u" after the numbers is ignored");
    }
    return;
  }

  // The keyword's own unit, for the two that count time.
  const bool seconds = keyword_ == kKwPeriod;
  const bool milliseconds = keyword_ == kKwSleep;
  const uint64_t unit_ms = seconds ? 1000 : 1;
  // Times are shown unsigned, to agree with the wrap-around note below: -1 appears as 4294967295
  // seconds.
  const Text read_as = seconds        ? Count(static_cast<uint32_t>(n), u"second")
                       : milliseconds ? Count(static_cast<uint32_t>(n), u"millisecond")
                                      : DecimalText(n);

  if (!any) {
    Note(severity, LineNumber, Quoted(value_) + u" is not a number: it is read as 0");
    return;
  }
  // Does not return, so "-5 s" gets this note and the one about the text after the number.
  if ((seconds || milliseconds) && n < 0) {
    Note(severity, LineNumber,
         Quoted(value_) + u" is read as " + read_as + u": a negative number wraps around to a very large one");
  }
  const char16_t* rest = SkipBlanks(end);
  if (*rest == 0) return;
  Text text = Quoted(value_) + u" is read as " + read_as + u": the " + Quoted(rest) + u" after the number is ignored";
  // The reader looks for a comment mark only where a statement may begin; later on the line it is
  // part of the value.
  if (*rest == u'#' || *rest == u';') {
    text += u"; a comment stands on a line of its own";
  } else if (const Unit* unit = (seconds || milliseconds) ? UnitNamed(rest) : nullptr) {
    const Text keyword = KeywordName(keyword_);
    // The meant time in milliseconds, which cannot overflow 64 bits. "sleep 5 min" gives 300000
    // and is offered as such; "period 500 ms" is no whole second, so no replacement is offered. A
    // negative number gets none in another unit either.
    const uint64_t meant = static_cast<uint64_t>(static_cast<uint32_t>(n)) * unit->in_ms;
    if (unit->in_ms == unit_ms) {
      text += u"; write '" + keyword + u" " + Unsigned(n) + u"'";
    } else if (meant % unit_ms == 0 && meant / unit_ms <= 0xFFFFFFFFu && n >= 0) {
      text += u"; " + Count(static_cast<uint32_t>(n), unit->name) + u" would be '" + keyword + u" " +
              DecimalText(static_cast<int64_t>(meant / unit_ms)) + u"'";
    }
  }
  Note(severity, LineNumber, text);
}

void ReaderNotes::ConditionNotes(bool rejected) {
  if (rejected) return;
  const TextView value = value_;
  // A refused condition has returned above, so a value that does not begin with result is taken to
  // begin with errorlevel, and the operand's length is skipped.
  const bool result = value.substr(0, 6) == u"result";
  const Text operand = result ? u"result" : u"errorlevel";
  const char16_t* p = SkipBlanks(value_.c_str() + operand.size());
  // Stands when no operator is written: "errorlevel 1" is read as 'errorlevel >= 1'.
  const char16_t* read_as_op = u">=";
  for (const Operator& candidate : kOperators) {
    const TextView text = candidate.text;
    if (TextView(p).substr(0, text.size()) == text) {
      read_as_op = candidate.read_as;
      p += text.size();
      break;
    }
  }
  const char16_t* end;
  const int32_t n = ParseInteger(p, &end, nullptr);
  const Text read_as = u"'" + operand + u" " + read_as_op + u" " + DecimalText(n) + u"'";
  // ParseInteger returns its start when it finds no digit. "errorlevel ! 0" ends here: '!' matches
  // no operator, so it is read as 'errorlevel >= 0'.
  if (end == p) {
    const char16_t* rest = SkipBlanks(p);
    Text text = Quoted(value) + u" is read as " + read_as + u": ";
    if (*rest == 0) {
      text += u"no number is written";
    } else {
      text += Quoted(rest) + u" is not a number";
      if (*rest == u'!') text += u"; '!' alone is no operator, not-equal is '!='";
    }
    Note(Severity::kWarning, LineNumber, text);
    return;
  }
  const char16_t* rest = SkipBlanks(end);
  if (*rest != 0) {
    Note(Severity::kWarning, LineNumber,
         Quoted(value) + u" is read as " + read_as + u": the " + Quoted(rest) + u" after the number is ignored");
  }
}

// Goes through the refused text again, field by field, and explains the first one that
// ParseCronField turns down. If five fields pass, it writes nothing.
void ReaderNotes::CronHint() {
  const char16_t* p = value_.c_str();
  for (int i = 0; i < 5; ++i) {
    const CronField& field = kCronFields[i];
    const char16_t* start = SkipBlanks(p);
    // The text ended before field i, so i fields are written: "0 12 *" stops here with i at 3.
    if (*start == 0) {
      Note(Severity::kHint, LineNumber,
           u"only " + DecimalText(i) +
               u" of the five fields are written: minute, hour, day of the month, month, day of the week");
      return;
    }
    uint64_t set = 0;
    const char16_t* next = ParseCronField(p, field.lower, field.upper, &set);
    if (next != nullptr) {
      p = next;
      continue;
    }
    const char16_t* stop = start;
    while (*stop != 0 && !IsInlineBlank(*stop)) ++stop;
    const TextView text(start, static_cast<size_t>(stop - start));
    // A number beyond the bounds, or something else the field cannot take.
    bool out_of_range = false;
    // Tests each run of digits by itself: in the minute field "1-75", 1 is within 0-59 and 75 is
    // not, so the field is called out of range.
    for (size_t at = 0; at < text.size();) {
      if (text[at] < u'0' || text[at] > u'9') {
        ++at;
        continue;
      }
      uint64_t number = 0;
      for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        // Growth stops at seven digits, far above the upper bounds, so a long run of digits cannot
        // wrap around into the range.
        number = number < 1000000 ? number * 10 + (text[at] - u'0') : number;
      }
      out_of_range = out_of_range || number < field.lower || number > field.upper;
    }
    const Text range = DecimalText(field.lower) + u"-" + DecimalText(field.upper);
    Note(Severity::kHint, LineNumber,
         u"the " + Text(field.name) + u" field " + Quoted(text) +
             (out_of_range ? u" is out of its range " + range : u" is not understood; its range is " + range));
    return;
  }
}

void ReaderNotes::IfNotes(bool rejected) {
  if (context_ != CtxTask) return;
  switch (KeywordTable[keyword_].parameter) {
    case 0:  // if
      // A refused if is pushed too; otherwise its endif would be paired with an outer if.
      ifs_.push_back({LineNumber, rejected});
      break;
    case 1:  // else
      if (ifs_.empty()) {
        Note(Severity::kWarning, LineNumber, u"'else' without 'if': the commands after it run unconditionally");
      }
      break;
    default:  // endif
      if (ifs_.empty()) {
        Note(Severity::kWarning, LineNumber,
             u"'endif' without 'if': it ends no condition, the commands above it run unconditionally");
        break;
      }
      // Written under the line of the if, but only now, when the line of its endif is known.
      if (ifs_.back().rejected) {
        const int32_t line = ifs_.back().line;
        Note(Severity::kWarning, line,
             u"this 'if' was not read: the commands from line " + DecimalText(line + 1) + u" to its 'endif' on line " +
                 DecimalText(LineNumber) + u" run unconditionally");
      }
      ifs_.pop_back();
      break;
  }
}

void ReaderNotes::RepeatNotes() {
  // The depth before the statement is that of the block it stands in, with 0 for the file itself.
  // Lines count from 1, so 0 means that the setting was not given yet.
  int32_t& earlier = blocks_[depth_before_].setting_lines[keyword_];
  if (earlier != 0) {
    const Text where = context_ == CtxTop ? Text(u"the file") : u"one " + Text(KindOf(context_));
    Note(Severity::kWarning, LineNumber,
         u"'" + KeywordName(keyword_) + u"' is given again after line " + DecimalText(earlier) +
             u": in " + where + u" the later one wins");
  }
  // A third setting is thus reported against the second, not the first.
  earlier = LineNumber;
}

void ReaderNotes::BlockOpened(const ReaderState& state) {
  Block& block = blocks_[state.depth];
  // Forgets the previous block at this depth; its setting lines would make the first settings of
  // this one look repeated.
  block = Block{};
  block.line = LineNumber;
  // An if left open in an earlier task must not pair with an endif in this one.
  if (state.Context() == CtxTask) ifs_.clear();
  if (state.Context() == CtxJob) {
    start_line_ = 0;
    cron_line_ = 0;
    cron_matches_nothing_ = false;
  }
}

// Called when a word is unknown or not allowed in its context. A '}' arrives here only with text
// after it, since the reader closes the block when it stands alone.
void ReaderNotes::AfterBadWord(const ReaderState& state) {
  if (state.depth == 0) {
    if (state.Word() == u"}") {
      Note(Severity::kHint, LineNumber, u"a '}' stands alone on its line, and no block is open here");
    }
    return;
  }
  const Text opened = u"the " + Text(KindOf(state.Context())) + u" block opened on line " +
                      DecimalText(blocks_[state.depth].line);
  if (state.Word() == u"}") {
    Note(Severity::kHint, LineNumber,
         u"a '}' closes its block only alone on its line: with " + Quoted(state.Value()) + u" after it, " + opened +
             u" stays open");
    return;
  }
  const int keyword = FindKeyword(state.word);
  if (keyword < 0) return;
  // Looks at the enclosing contexts, without the current one, which has just refused the word. If
  // one of them takes it, the inner block was probably meant to be closed already.
  for (int depth = 0; depth < state.depth; ++depth) {
    if ((KeywordTable[keyword].flags & state.context_stack[depth]) != 0) {
      Note(Severity::kHint, LineNumber, opened + u" has no '}' before this line");
      return;
    }
  }
}

// Runs before the reader closes the job, while open_job still holds its settings.
void ReaderNotes::BeforeClose(const ReaderState& state) {
  if (state.skip_block || state.depth == 0 || state.Context() != CtxJob) return;
  const Job& job = state.open_job;
  const bool has_time = job.start != 0 || job.period != 0 || (job.flags & HasCron) != 0;
  if (job.task == -1 || !has_time) return;  // dropped, with its error
  // Compared with the present time, so the same file can give different notes on another day.
  const bool start_ahead = job.start > CurrentUtc();
  if ((job.flags & HasCron) != 0 && cron_matches_nothing_) {
    Note(Severity::kWarning, cron_line_,
         u"crontime " + Quoted(cron_text_) + u" never matches: none of its months has any of its days; " +
             (start_ahead ? u"the job runs only once, at its starttime" : u"the job never runs"));
  } else if (job.start != 0 && !start_ahead && job.period == 0 && (job.flags & HasCron) == 0 &&
             job.catchup != CatchUp::kLast) {
    // A job whose catchup is kLast does not get this warning.
    Note(Severity::kWarning, start_line_,
         u"the starttime is past and the job has no period or crontime: the job never runs");
  }
}

// The reader calls this before it lowers the depth, so depth and context still describe the block
// being dropped.
void ReaderNotes::AfterLeftOpen(const ReaderState& state) {
  if (blocks_[state.depth].line == LineNumber) return;  // the error names that line already
  Note(Severity::kHint, LineNumber,
       u"the " + Text(KindOf(state.Context())) + u" block opened on line " + DecimalText(blocks_[state.depth].line) +
           u" has no '}'");
}

}  // namespace tovrin
