/*
 * Turns the text value of a statement into what the configuration stores. DecodeArgument picks a
 * decoder by the keyword's kind; that decoder appends a step, changes a setting in the open task,
 * the open job or TheConfiguration, or reports the value and stores nothing. Texts travel as
 * pointers to owned copies in the step's argument word. The value buffer is shared through the
 * state, and DecodeText rewrites it in place before copying.
 */
#include "config/decode_argument.h"

#include "base/local_time.h"
#include "config/config_heap.h"
#include "config/parse_integer.h"
#include "config/report.h"
#include "config/task_compiler.h"

namespace tovrin {
namespace {

// Fills the units a decoded escape no longer needs until DecodeText removes them, which is why
// DecodeEscape refuses to produce this code.
constexpr char16_t kReplacement = 0xFFFD;

bool IsInlineBlank(char16_t c) { return c == 32 || c == 9 || c == 160; }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The `count` digits at `at` of `text` into `*out`; false when one is not
// a digit.
bool FieldAt(const char16_t* text, size_t at, size_t count, uint16_t* out) {
  uint32_t value = 0;
  // The separators around a field are not examined. The callers ask for at most four digits, so
  // the value fits 16 bits.
  if (!ParseDigits(TextView(text + at, count), &value)) return false;
  *out = static_cast<uint16_t>(value);
  return true;
}

// An owned copy of the value for a step, or none for an empty value; false
// when memory is short (reported).
bool CopyValue(ReaderState& state, uintptr_t* argument) {
  *argument = 0;
  if (state.value_length == 0) return true;
  char16_t* copy = NewOwnedText(state.value, state.value_length);
  if (copy == nullptr) {
    ReportNoMemory(state.Word());
    return false;
  }
  *argument = reinterpret_cast<uintptr_t>(copy);
  return true;
}

// Text after the number is ignored, so "12abc" is 12. Without the Setting flag, any number that
// fits goes into a step, -5 as 4294967291.
void DecodeNumber(int keyword, ReaderState& state) {
  const Keyword& row = KeywordTable[keyword];
  bool fits;
  const int32_t n = ParseInteger(state.value, nullptr, &fits);
  if (!fits) return ReportBadValue(state.Value());
  if ((row.flags & Setting) == 0) {
    AppendStep(keyword, static_cast<uint32_t>(n), 0, state);
  } else if (row.parameter == 0) {  // waitthreads: 0 to 24, no step
    // The unsigned comparison also turns away negative numbers: -1 becomes 4294967295.
    if (static_cast<uint32_t>(n) > 24) return ReportBadValue(state.Value());
    TheConfiguration.WaitThreads = static_cast<uint32_t>(n);
  } else {  // sleep: at least 100
    // Unsigned here too, so 4294967295, which n holds as -1, passes as a large number.
    if (static_cast<uint32_t>(n) < 100) return ReportBadValue(state.Value());
    AppendStep(keyword, static_cast<uint32_t>(n), 0, state);
  }
}

// `exit N`: the run's exit status, 0 to 255, written as a number alone.
void DecodeExitStatus(int keyword, ReaderState& state) {
  const char16_t* end;
  bool fits;
  const int32_t n = ParseInteger(state.value, &end, &fits);
  // Unlike in DecodeNumber, a number must be present and must end the value, so "12abc" is
  // refused.
  if (!fits || end == state.value || *end != 0 || n < 0 || n > 255) return ReportBadValue(state.Value());
  // The flag tells "exit 0" from a bare exit, whose argument is 0 as well.
  AppendStep(keyword, static_cast<uint32_t>(n), StepExitStatus, state);
}

void DecodeNumberPair(int keyword, ReaderState& state) {
  const char16_t* end;
  bool first_fits;
  bool second_fits = true;
  const uint32_t first = static_cast<uint32_t>(ParseInteger(state.value, &end, &first_fits));
  // Any one unit separates the two numbers.
  const uint32_t second = *end != 0 ? static_cast<uint32_t>(ParseInteger(end + 1, nullptr, &second_fits)) : 0;
  if (!first_fits || !second_fits ||
      ((KeywordTable[keyword].flags & Setting) && (first < 37 || first > 32767))) {
    return ReportBadValue(state.Value());
  }
  // The second number takes the high half and the first the low one, both cut to 16 bits:
  // "440,70000" gives 4464 * 65536 + 440.
  AppendStep(keyword, ((second & 0xFFFF) << 16) | (first & 0xFFFF), 0, state);
}

void DecodeText(int keyword, ReaderState& state) {
  char16_t* p = state.value;
  while (*p != 0) {
    if (p[0] == u'\\' && p[1] == u'n') {
      p[0] = 13;
      p[1] = 10;
      p += 2;
    } else {
      // DecodeEscape returns the escape's last unit, or p itself, so adding 1 moves on in both
      // cases.
      p = DecodeEscape(p) + 1;
    }
  }
  // Close up the units that decoded escapes left behind.
  size_t kept = 0;
  for (size_t i = 0; i < state.value_length; ++i) {
    if (state.value[i] != kReplacement) state.value[kept++] = state.value[i];
  }
  // Taken before the length changes: an empty value makes a step with argument 0 instead of an
  // allocated empty text.
  const bool was_empty = state.value_length == 0;
  state.value[kept] = 0;
  state.value_length = kept;
  uintptr_t argument = 0;
  if (!was_empty) {
    char16_t* copy = NewOwnedText(state.value, kept);
    if (copy == nullptr) return ReportNoMemory(state.Word());
    argument = reinterpret_cast<uintptr_t>(copy);
  }
  AppendStep(keyword, argument, 0, state);
}

void DecodeOnOff(int keyword, ReaderState& state) {
  const TextView value = state.Value();
  const bool on = value == u"on";
  if (!on && value != u"off") return ReportBadValue(value);
  const uint32_t bit = KeywordTable[keyword].parameter;
  uint32_t& flags = state.Context() == CtxTask ? state.open_task.flags : state.open_job.flags;
  flags = on ? (flags | bit) : (flags & ~bit);
}

void DecodeDateTime(ReaderState& state) {
  const char16_t* v = state.value;
  SystemTime local;
  // The length test comes first so that the fixed positions lie inside the text. Anything after 19
  // units is ignored, and ranges are not checked here: a month of 13 gets as far as LocalToUtc.
  bool ok = state.value_length >= 19 && FieldAt(v, 0, 4, &local.year) && FieldAt(v, 5, 2, &local.month) &&
            FieldAt(v, 8, 2, &local.day) && FieldAt(v, 11, 2, &local.hour) && FieldAt(v, 14, 2, &local.minute) &&
            FieldAt(v, 17, 2, &local.second);
  FileTime utc = 0;
  if (ok) {
    // The offset in force at that local time, so that a time written in
    // winter for a summer date is kept as written.
    ok = LocalToUtc(local, &utc);
  }
  if (!ok) return ReportBadValue(state.Value());
  state.open_job.start = utc;
}

void DecodeSeconds(ReaderState& state) {
  bool fits;
  const int32_t n = ParseInteger(state.value, nullptr, &fits);
  if (n == 0 || !fits) return ReportBadValue(state.Value());
  // Going through uint32_t keeps 4294967295 positive, as n holds it as -1; widening before the
  // multiplication keeps the product from being cut to 32 bits.
  state.open_job.period = static_cast<FileTime>(static_cast<uint32_t>(n)) * kTicksPerSecond;
}

void DecodeCondition(int keyword, ReaderState& state) {
  const TextView value = state.Value();
  uint32_t comparison = 0;
  const char16_t* p = state.value;
  // Just the beginning is compared, so "errorlevelx 5" passes; the x is then neither operator nor
  // number, which makes the condition >= 0.
  if (value.substr(0, 10) == u"errorlevel") {
    p += 10;
  } else if (value.substr(0, 6) == u"result") {
    p += 6;
    comparison |= StepUseResult;
  } else {
    return ReportBadValue(value);
  }
  while (IsInlineBlank(*p)) ++p;
  // The longest operator that matches; none written means ">=".
  static constexpr struct {
    char16_t text[3];
    CompareOp op;
  } kOperators[] = {{u"==", OpEq}, {u"!=", OpNe}, {u"<>", OpNe}, {u"<=", OpLe}, {u">=", OpGe},
                    {u"=", OpEq},  {u"<", OpLt},  {u">", OpGt}};
  CompareOp op = OpGe;
  // The first match wins, so operators of two units must stand before their one-unit beginnings;
  // otherwise "<= 2" would be taken as "<" with "= 2" left as the number.
  for (const auto& candidate : kOperators) {
    const TextView text = candidate.text;
    if (TextView(p).substr(0, text.size()) == text) {
      op = candidate.op;
      p += text.size();
      break;
    }
  }
  comparison |= static_cast<uint32_t>(op) << StepOpShift;
  bool fits;
  const int32_t number = ParseInteger(p, nullptr, &fits);
  if (!fits) return ReportBadValue(value);
  AppendStep(keyword, static_cast<uint32_t>(number), comparison, state);
}

}  // namespace

char16_t* DecodeEscape(char16_t* position) {
  if (position[0] != u'\\') return position;
  const char16_t kind = position[1];
  if (kind != u'u' && kind != u'U' && kind != u'x' && kind != u'X') return position;
  uint32_t code = 0;
  for (int i = 2; i < 6; ++i) {
    const int digit = HexDigit(position[i]);  // a zero unit stops here too
    if (digit < 0) return position;
    code = code * 16 + static_cast<uint32_t>(digit);
  }
  // A zero would end the text early, and codes from U+FFFD up would include the filler; such an
  // escape stays as written.
  if (code == 0 || code >= kReplacement) return position;
  position[0] = static_cast<char16_t>(code);
  for (int i = 1; i < 6; ++i) position[i] = kReplacement;
  return position + 5;
}

void DecodeArgument(int keyword, ReaderState& state) {
  switch (KeywordTable[keyword].kind) {
    case ArgNone:
      if (state.value_length != 0) {
        // A value is accepted for exit alone among keywords of this kind; a bare exit makes the
        // plain step below.
        if (keyword == kKwExit) return DecodeExitStatus(keyword, state);
        return ReportBadValue(state.Value());
      }
      return AppendStep(keyword, 0, 0, state);
    case ArgNumber:
      return DecodeNumber(keyword, state);
    case ArgNumberPair:
      return DecodeNumberPair(keyword, state);
    case ArgChar:
      if (state.value_length != 1) return ReportBadValue(state.Value());
      return AppendStep(keyword, state.value[0], 0, state);
    case ArgString: {
      uintptr_t argument;
      if (CopyValue(state, &argument)) AppendStep(keyword, argument, 0, state);
      return;
    }
    case ArgText:
      return DecodeText(keyword, state);
    case ArgOnOff:
      return DecodeOnOff(keyword, state);
    case ArgDateTime:
      return DecodeDateTime(state);
    case ArgSeconds:
      return DecodeSeconds(state);
    case ArgCondition:
      return DecodeCondition(keyword, state);
    case ArgBlock:
    case ArgCronSpec:
    case ArgCatchUp:
    case ArgOverlap:
    case ArgTimeLimit:
    case ArgOutputLimit:
    case ArgFailureTask:
      return;  // handled by the block compiler and the job decoder
  }
}

}  // namespace tovrin
