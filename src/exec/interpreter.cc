#include "exec/interpreter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>

#include "base/local_time.h"
#include "base/sync.h"
#include "exec/sleep_command.h"
#include "exec/task_context.h"
#include "exec/worker_pool.h"
#include "history/run_history.h"
#include "log/log.h"

namespace tovrin {
namespace {

// The table that runs when nobody installed one: the keyword table with the
// one command the interpreter carries itself, `sleep`, which waits on the
// run's cancel source. The service installs the full table of commands/.
const Keyword* InterpreterTable() {
  static const std::array<Keyword, kKeywordCount> rows = [] {
    std::array<Keyword, kKeywordCount> table;
    std::copy(std::begin(KeywordTable), std::end(KeywordTable), table.begin());
    table[kKwSleep].handler = SleepCommand;
    return table;
  }();
  return rows.data();
}

std::atomic<const Keyword*> command_table{nullptr};

const char16_t* NameOf(const Task& task) { return task.name != nullptr ? task.name : u""; }

// Whether a flow step's comparison holds, so that the run goes on with the
// next step. The values are compared as unsigned: -1 is 4294967295.
bool Holds(uint32_t op, uint32_t value, uint32_t operand) {
  switch (op) {
    case OpEq: return value == operand;
    case OpNe: return value != operand;
    case OpGt: return value > operand;
    case OpLt: return value < operand;
    case OpGe: return value >= operand;
    case OpLe: return value <= operand;
    default: return false;  // OpJump, and the unused value 7, always jump
  }
}

bool IsAccountRow(uint32_t index) {
  return index == kKwAppUser || index == kKwAppDomain || index == kKwAppPassword;
}

// A command step: the account rows store their text in the context; every
// other row runs its handler, and a row without one is a command this build
// does not carry, which fails like any failed command.
void RunCommand(uint32_t index, uintptr_t argument, TaskContext& context) {
  if (index >= static_cast<uint32_t>(kKeywordCount)) {
    context.errorlevel = 1;
    context.result = 0;
    return;
  }
  const Keyword* table = command_table.load(std::memory_order_acquire);
  const Keyword& row = (table != nullptr ? table : InterpreterTable())[index];
  if (row.handler == nullptr && IsAccountRow(index)) {
    // The task owns the text (none for an empty value); the context borrows it.
    const auto* text = reinterpret_cast<const char16_t*>(argument);
    switch (row.parameter) {
      case 0: context.appuser = text; break;
      case 1: context.appdomain = text; break;
      case 2: context.apppassword = text; break;
      default: break;
    }
    return;
  }
  if ((row.flags & KeepsStatus) == 0) {
    context.errorlevel = 1;
    context.result = 0;
  }
  if (row.handler != nullptr) row.handler(context, argument);
}

// Keeps the first failure of the run: a command whose handler left
// errorlevel 1, or a program waited for that exited with a code other than
// 0. The account rows and the rows that keep the status (writetolog) leave
// the status as it was, and so decide nothing.
void NoteVerdict(Run& run, const Step& step) {
  if (run.first_failure.command != nullptr || step.code >= static_cast<uint32_t>(kKeywordCount)) return;
  const TaskContext& context = run.context;
  uint32_t exit_code;
  if (context.errorlevel != 0) {
    if (IsAccountRow(step.code) || (KeywordTable[step.code].flags & KeepsStatus) != 0) return;
    exit_code = 1;
  } else if (step.code == kKwRunAppAndWaitForClose && context.result != 0) {
    exit_code = context.result;
  } else {
    return;
  }
  run.first_failure = {step.line, KeywordTable[step.code].name, exit_code};
}

// How the steps of a run came to an end.
RunEnding RunSteps(Run& run) {
  const Task& task = run.task;
  TaskContext& context = run.context;
  uint32_t i = 0;
  while (i < task.step_count) {
    if (run.cancel.cancelled()) return RunEnding::kCutOff;
    const Step& step = task.steps[i];
    if ((step.code & StepFlow) != 0) {
      const uint32_t value = (step.code & StepUseResult) != 0 ? context.result : context.errorlevel;
      const uint32_t op = (step.code & StepOpMask) >> StepOpShift;
      if (Holds(op, value, static_cast<uint32_t>(step.argument))) {
        ++i;
      } else if ((i = step.code & StepTargetMask) == ExitTarget) {
        if ((step.code & StepExitStatus) != 0) run.exit_status = static_cast<int32_t>(step.argument);
        return RunEnding::kByExit;
      }
      continue;
    }
    context.cut_short = false;
    RunCommand(step.code, step.argument, context);
    // A handler whose wait the cut ended: the run ends right after it.
    if (context.cut_short) return RunEnding::kCutOff;
    NoteVerdict(run, step);
    ++i;
  }
  return RunEnding::kToEnd;
}

// The last word of the line that tells a run was cut off, by its reason.
const char16_t* CutText(CutReason reason) {
  switch (reason) {
    case CutReason::kTimeLimit: return u"timed out";
    case CutReason::kReplaced: return u"replaced";
    case CutReason::kNone:
    case CutReason::kStop: break;
  }
  return u"terminated";
}

}  // namespace

bool RunTask(Run& run) {
  const Task& task = run.task;
  run.context.cancel = &run.cancel;
  run.context.output = &run.output;
  run.context.variables = &run.variables;
  run.worker = CurrentThreadId();
  // The clock is read for the record only.
  if (RunHistoryKept()) run.start = CurrentUtc();
  ThePool.Runs.Add(run);
  // The limit counts from the run's beginning, not from its due moment: a
  // run that waited for a worker or for an earlier run gets its whole time.
  const bool limited = run.time_limit != 0 && ThePool.Limits.Arm(run, run.time_limit);
  if ((task.flags & LogStart) != 0) LogWriter({u"task", u" '", NameOf(task), u"' started."});
  const RunEnding ending = RunSteps(run);
  if (limited) ThePool.Limits.Disarm(run);
  if (ending == RunEnding::kCutOff) {
    LogWriter({u"  ", u"task", u" '", NameOf(task), u"' ", CutText(run.cancel.reason())});
  } else if ((task.flags & LogEnd) != 0) {
    LogWriter({u"task", u" '", NameOf(task), u"' ended."});
  }
  FinishRun(run, ending);
  ThePool.Runs.Remove(run);
  return ending == RunEnding::kCutOff && run.cancel.reason() == CutReason::kStop;
}

bool RunTask(const Task& task, const RunOrigin& origin) {
  Run run(task, origin);
  return RunTask(run);
}

void SetCommandTable(const Keyword* table) {
  command_table.store(table, std::memory_order_release);
}

}  // namespace tovrin
