/*
 * Turns a compiled configuration back into text. ConfigurationListing walks the tasks with their
 * steps and then the jobs, and builds each line from helpers that return an empty text for a
 * setting left at its default. The job times come in two forms: JobScheduleText is exact and is
 * also part of the key from JobKeyOf, while JobScheduleShort is meant for reading. Nothing here
 * changes the configuration.
 */
#include "config/config_listing.h"

#include <utility>

#include "base/local_time.h"
#include "config/keywords.h"

namespace tovrin {
namespace {

// The value passes through a signed 64-bit number, so it has to be below 2^63.
Text Unsigned(uint64_t value) { return DecimalText(static_cast<int64_t>(value)); }

Text TwoDigits(int value) {
  Text text = DecimalText(value);
  return text.size() < 2 ? u"0" + text : text;
}

// In double quotes; a backslash, a quote and the control characters are
// escaped so that the listing stays one line per step.
Text Quoted(const char16_t* text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  Text out = u"\"";
  for (; *text != 0; ++text) {
    const char16_t c = *text;
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'"': out += u"\\\""; break;
      case u'\r': out += u"\\r"; break;
      case u'\n': out += u"\\n"; break;
      case u'\t': out += u"\\t"; break;
      default:
        // Both digits index kHex directly, which works because these characters are at most 0x7F:
        // a bell becomes \x07, a delete \x7f.
        if (c < 0x20 || c == 0x7F) {
          out += u"\\x";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += u'"';
  return out;
}

const char16_t* OperatorText(uint32_t op) {
  switch (op) {
    case OpEq: return u"==";
    case OpNe: return u"!=";
    case OpGt: return u">";
    case OpLt: return u"<";
    case OpGe: return u">=";
    case OpLe: return u"<=";
    default: return u"?";
  }
}

// A time that cannot be converted is shown as its raw number, so callers cannot count on the date
// layout.
Text LocalTimeText(FileTime utc) {
  SystemTime t;
  if (!UtcToLocal(utc, &t)) return DecimalText(utc);
  return DecimalText(t.year) + u"-" + TwoDigits(t.month) + u"-" + TwoDigits(t.day) + u"T" +
         TwoDigits(t.hour) + u":" + TwoDigits(t.minute) + u":" + TwoDigits(t.second);
}

// `*` when every value from `lower` to `upper` is allowed, else the values.
Text CronFieldText(uint64_t set, uint32_t lower, uint32_t upper) {
  // Bit v of `set` stands for the value v, and `all` has the bits from `lower` to `upper`. Months
  // 1, 4, 7 and 10 give "1,4,7,10"; hours 0 to 23 give "*". An empty set gives an empty text.
  uint64_t all = 0;
  for (uint32_t v = lower; v <= upper; ++v) all |= uint64_t{1} << v;
  if ((set & all) == all) return u"*";
  Text text;
  for (uint32_t v = 0; v < 64; ++v) {
    if ((set >> v & 1) == 0) continue;
    if (!text.empty()) text += u',';
    text += Unsigned(v);
  }
  return text;
}

// Days and months count from 1, so bit 0 is not needed for them to become "*".
Text CronText(const CronSpec& cron) {
  return CronFieldText(cron.minutes, 0, 59) + u" " + CronFieldText(cron.hours, 0, 23) + u" " +
         CronFieldText(cron.days, 1, 31) + u" " + CronFieldText(cron.months, 1, 12) + u" " +
         CronFieldText(cron.weekdays, 0, 6);
}

// The catch-up policy after the job's times, which identify the job across
// restarts while the policy does not; the default, all, is not shown.
// Only a limit of the job's own: the default is not listed.
Text OutputLimitListing(uint64_t limit) {
  // The leading space lets the job line take this text as it is, present or empty. A limit of 0 is
  // not the default and is listed as 0.
  return limit == kDefaultOutputLimit ? Text() : u" outputlimit " + Unsigned(limit);
}

Text CatchUpListing(CatchUp policy) {
  if (policy == CatchUp::kAll) return Text();
  return Text(u" catchup ") + CatchUpName(policy);
}

// What a run does while an earlier one of its job runs, and how long it
// may last; each only when it is not the default.
Text OverlapListing(Overlap policy) {
  if (policy == Overlap::kParallel) return Text();
  return Text(u" overlap ") + OverlapName(policy);
}

Text TimeLimitListing(uint32_t seconds) { return seconds == 0 ? Text() : u" timelimit " + Unsigned(seconds); }

// The task a failed run calls, its own or the file's default; none is not
// listed.
Text FailureTaskListing(const Configuration& config, const Job& job) {
  if (job.onfailure < 0) return Text();
  return u" onfailure '" + Text(TaskNameOf(config, job.onfailure)) + u"'";
}

}  // namespace

// Never returns null, so callers can append the result directly. A name belongs to `config` and is
// valid only as long as its task table is.
const char16_t* TaskNameOf(const Configuration& config, int32_t index) {
  if (index < 0 || static_cast<uint32_t>(index) >= config.TaskCount) return u"";
  const char16_t* name = config.TaskTable[index].name;
  return name != nullptr ? name : u"";
}

Text StepListing(const Step& step) {
  const uint32_t target = step.code & StepTargetMask;
  // The flow bit has to be tested first, because it decides how the rest of the code is read: as
  // an operation and a target step, or as an index into KeywordTable.
  if (step.code & StepFlow) {
    const uint32_t op = (step.code & StepOpMask) >> StepOpShift;
    if (op == OpJump) return u"jump " + Unsigned(target);
    // The target is where control goes when the condition is false; when it holds, the next step
    // runs. "if errorlevel != 0 else 9" at step 6 thus runs step 7 or step 9.
    return Text(u"if ") + (step.code & StepUseResult ? u"result " : u"errorlevel ") +
           OperatorText(op) + u" " + Unsigned(static_cast<uint32_t>(step.argument)) + u" else " +
           Unsigned(target);
  }
  // Guards the table lookup below; an unknown code is listed by its number.
  if (step.code >= static_cast<uint32_t>(kKeywordCount)) return u"? " + Unsigned(step.code);
  const Keyword& row = KeywordTable[step.code];
  Text text = Widen(row.name);
  // Returns before the argument is looked at, so a password is hidden whether it is empty or not.
  if (step.code == kKwAppPassword) return text + u" (hidden)";
  switch (row.kind) {
    case ArgNumber:
      // The low 32 bits are taken as a signed number, which brings back negative values such as
      // the -5 of "setvolume -5".
      return text + u" " + DecimalText(static_cast<int32_t>(static_cast<uint32_t>(step.argument)));
    case ArgNumberPair:
      // Two 16-bit numbers share the argument, the first in the low half: 13107640 is 200 * 65536
      // + 440 and is listed as "440,200".
      return text + u" " + Unsigned(step.argument & 0xFFFF) + u"," + Unsigned(step.argument >> 16 & 0xFFFF);
    case ArgChar:
      return text + u" " + static_cast<char16_t>(step.argument);
    case ArgString:
    case ArgText:
      // For text the argument is the address of a zero-ended string, and 0 means that none was
      // given.
      if (step.argument == 0) return text;
      return text + u" " + Quoted(reinterpret_cast<const char16_t*>(step.argument));
    default:
      return text;
  }
}

// `index` must be below JobCount; it is not checked here. A job without a name gets an empty one
// in the key.
JobKey JobKeyOf(const Configuration& config, uint32_t index) {
  const Job& job = config.JobTable[index];
  return {Utf16ToUtf8(TaskNameOf(config, job.task)), Utf16ToUtf8(JobScheduleText(job)),
          job.name != nullptr ? Utf16ToUtf8(job.name) : std::string()};
}

// This text goes into the job's key, so changing its wording or layout would change the keys and
// part jobs from their recorded history.
Text JobScheduleText(const Job& job) {
  return u"start " + (job.start != 0 ? LocalTimeText(job.start) : Text(u"none")) + u" period " +
         (job.period != 0 ? Unsigned(static_cast<uint64_t>(job.period / kTicksPerSecond)) : Text(u"none")) +
         u" cron " + (job.flags & HasCron ? CronText(job.cron) : Text(u"none"));
}

Text JobScheduleShort(const Job& job) {
  Text text;
  if (job.flags & HasCron) text = u"cron " + CronText(job.cron);
  if (job.period != 0) {
    uint64_t amount = static_cast<uint64_t>(job.period / kTicksPerSecond);
    const char16_t* unit = u"s";
    // Tries the largest unit first and takes one only if it divides evenly: 7200 seconds become
    // "2h", while 90 stay "90s".
    for (const auto& [size, name] : {std::pair<uint64_t, const char16_t*>{86400, u"d"}, {3600, u"h"}, {60, u"m"}}) {
      if (amount >= size && amount % size == 0) {
        amount /= size;
        unit = name;
        break;
      }
    }
    if (!text.empty()) text += u' ';
    text += u"every " + Unsigned(amount) + unit;
  }
  if (job.start != 0) {
    Text at = LocalTimeText(job.start);
    // 19 is the length of a full date and time such as 2031-12-24T18:00:05. Index 10 is the T and
    // index 16 starts the seconds, which are cut when they are ":00".
    if (at.size() == 19) {
      at[10] = u' ';
      if (at.compare(16, 3, u":00") == 0) at.resize(16);
    }
    // Taken before the space is added, since `text` is never empty after that. A start on its own
    // reads "at"; after a cron or period it reads "from".
    const bool alone = text.empty();
    if (!alone) text += u' ';
    text += (alone ? u"at " : u"from ") + at;
  }
  return text;
}

Text ConfigurationListing(const Configuration& config) {
  Text out = u"waitthreads " + Unsigned(config.WaitThreads) + u"\n";
  // A negative slot means that no task runs at the start.
  if (config.SpecialTaskSlots[0] >= 0) {
    out += u"onstart '" + Text(TaskNameOf(config, config.SpecialTaskSlots[0])) + u"'\n";
  }
  for (uint32_t i = 0; i < config.TaskCount; ++i) {
    const Task& task = config.TaskTable[i];
    out += u"task " + Unsigned(i) + u" '" + task.name + u"'";
    if (task.flags & LogStart) out += u" logstart";
    if (task.flags & LogEnd) out += u" logend";
    out += u"\n";
    for (uint32_t s = 0; s < task.step_count; ++s) {
      // The step's index is printed because jump and else targets refer to it.
      out += u"  " + Unsigned(s) + u" " + StepListing(task.steps[s]) + u"\n";
    }
  }
  for (uint32_t i = 0; i < config.JobCount; ++i) {
    const Job& job = config.JobTable[i];
    // A named job's name comes first: it is what the job is known by.
    out += u"job " + Unsigned(i) + (job.name != nullptr ? u" '" + Text(job.name) + u"'" : Text()) + u" task '" +
           TaskNameOf(config, job.task) + u"' " + JobScheduleText(job) + u" resume " +
           (job.flags & ResumeForRun ? u"on" : u"off") + CatchUpListing(job.catchup) + OverlapListing(job.overlap) +
           TimeLimitListing(job.timelimit) + OutputLimitListing(job.output_limit) + FailureTaskListing(config, job) +
           u"\n";
  }
  return out;
}

}  // namespace tovrin
