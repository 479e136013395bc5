/*
 * Turns the statements of a task block into an array of steps and stores finished tasks in
 * TheConfiguration. OpenBlock starts a task or job, or looks up a task named without a block;
 * AppendStep and DefineLabel then fill the open task in ReaderState, and CloseTask checks it,
 * resolves its gotos and moves it into TaskTable. Jumps of if and else are filled in as their ends
 * are met, those of gotos only at the close, since a label may follow its goto. Until it is
 * stored, a task belongs to the ReaderState, and ResetOpenTask frees it on failure.
 */
#include "config/task_compiler.h"

#include <cstring>

#include "config/config_heap.h"
#include "config/job_definitions.h"
#include "config/report.h"

namespace tovrin {
namespace {

bool IsInlineBlank(char16_t c) { return c == 32 || c == 9 || c == 160; }

// Cuts the name to 47 characters. The closing zero is needed because BlockName() finds the end of
// the name by it.
void SetBlockName(ReaderState& state, TextView name) {
  const size_t length = name.size() < kMaxWordLength ? name.size() : kMaxWordLength;
  std::memcpy(state.block_name, name.data(), length * sizeof(char16_t));
  state.block_name[length] = 0;
}

// The slot of `name` when it is the name of a special-task keyword, else -1.
int SpecialSlotNamed(const char16_t* name) {
  const int keyword = FindKeyword(name);
  if (keyword < 0 || (KeywordTable[keyword].flags & SpecialTask) == 0) return -1;
  return KeywordTable[keyword].slot;
}

int32_t FindTaskWhileReading(const ReaderState& state, TextView name) {
  const auto found = state.task_names.find(name);
  return found == state.task_names.end() ? -1 : found->second;
}

void StartTask(ReaderState& state) {
  ResetOpenTask(state);
  state.if_depth = 0;
  state.if_stack[0] = kNoOpenIf;
}

void PushContext(uint32_t context, ReaderState& state) {
  // The check keeps the depth inside context_stack, whose last index is kMaxBlockDepth.
  if (state.depth < kMaxBlockDepth) state.context_stack[++state.depth] = context;
}

// The block form: the value ended with '{'.
void OpenBlockForm(int keyword, ReaderState& state) {
  const Keyword& row = KeywordTable[keyword];
  // Drops the brace, then the blanks before it: `build {` has 7 characters, 6 without the brace,
  // and leaves `build` with 5.
  size_t length = state.value_length - 1;
  while (length > 0 && IsInlineBlank(state.value[length - 1])) --length;
  state.value[length] = 0;
  state.value_length = length;

  int slot = -1;
  if (row.flags & SpecialTask) {
    if (length != 0) {
      // Returning before PushContext means that no block is open: the lines that follow are read
      // in the surrounding context.
      ReportBadValue(state.Value());
      return;
    }
    SetBlockName(state, Widen(row.name));
    slot = row.slot;
  } else if (length != 0) {
    if (length > kMaxWordLength) {
      // Cut before the lookup, so that the name compared is the name stored.
      state.value_length = length = kMaxWordLength;
      state.value[length] = 0;
    }
    // A plain `task` block may carry a special task's name, but only at the top level; a job may
    // not.
    slot = SpecialSlotNamed(state.value);
    if (slot >= 0 && (state.Context() != CtxTop || row.parameter != CtxTask)) {
      ReportBadValue(state.Value());
      return;
    }
    SetBlockName(state, state.Value());
  } else if (state.Context() == CtxTop || row.parameter == CtxJob) {
    SetBlockName(state, u"line " + DecimalText(LineNumber));
  }
  // An anonymous task inside a job keeps the name the job statement set.

  if (row.parameter == CtxTask) {
    // The slot is checked besides the name, because a reference may have filled it with a task of
    // another name.
    const bool slot_taken = slot >= 0 && TheConfiguration.SpecialTaskSlots[slot] != -1;
    if (slot_taken || FindTaskWhileReading(state, state.BlockName()) >= 0) {
      ReportAlreadyPresent(u"task", state.BlockName());
      // The context is still pushed below, so that the block's own closing brace ends the
      // skipping.
      state.skip_block = true;
    } else {
      StartTask(state);
    }
  } else {
    StartJob(state);
    // A job's own name, kept as block names are.
    if (length != 0) state.open_job.name = NewOwnedText(state.block_name, state.BlockName().size());
  }
  PushContext(row.parameter, state);
}

// The reference form: the value names an existing task.
void NameExistingTask(int keyword, ReaderState& state) {
  const Keyword& row = KeywordTable[keyword];
  if (row.parameter != CtxTask) {
    ReportExpectedBrace();
    return;
  }
  // Finds only tasks already closed, so a reference must come after the block it names.
  const int32_t index = FindTaskWhileReading(state, state.Value());
  if (index < 0) {
    ReportBadValue(state.Value());
    return;
  }
  if (state.Context() == CtxJob) {
    state.open_job.task = index;
  } else if (row.flags & SpecialTask) {
    int32_t& slot = TheConfiguration.SpecialTaskSlots[row.slot];
    if (slot == -1) {
      slot = index;
    } else {
      ReportAlreadyPresent(u"task", state.Value());
    }
  } else {
    ReportExpectedBrace();
  }
}

// Ors the bits in, so it is right only while the step's target is still 0.
void SetTarget(Step& step, uint32_t target) { step.code |= target & StepTargetMask; }

// Replaces each pending goto by a jump to its label; false (the task freed
// and reported) when a label is missing.
bool ResolveGotos(ReaderState& state) {
  Task& task = state.open_task;
  for (uint32_t i = 0; i < task.step_count; ++i) {
    Step& step = task.steps[i];
    if (step.code != (StepFlow | StepGotoPending)) continue;
    auto* label = reinterpret_cast<char16_t*>(step.argument);
    const int32_t found = FindLabel(state, label);
    if (found < 0) {
      // Reported before the reset, which frees the step's text that `label` points to.
      ReportUnknownLabel(label);
      ResetOpenTask(state);
      return false;
    }
    // The new code no longer marks the goto as pending, so StepOwnsText stops counting the label
    // text as the step's own and FreeTask will not free it again.
    step.code = StepFlow | (state.labels[found].step_index & StepTargetMask);
    ConfigFree(label);
    step.argument = 0;
  }
  return true;
}

}  // namespace

void OpenBlock(int keyword, ReaderState& state) {
  if (state.value_length > 0 && state.value[state.value_length - 1] == u'{') {
    OpenBlockForm(keyword, state);
  } else {
    NameExistingTask(keyword, state);
  }
}

void DefineLabel(TextView name, ReaderState& state) {
  if (FindLabel(state, name) >= 0) {
    ReportAlreadyPresent(u"label", name);
    return;
  }
  auto* labels = static_cast<Label*>(
      GrowTable(state.labels, state.label_count, &state.label_capacity, sizeof(Label)));
  if (labels == nullptr) {
    ReportNoMemory(u"label");
    return;
  }
  state.labels = labels;
  Label& label = labels[state.label_count++];
  const size_t length = name.size() < kMaxLabelLength ? name.size() : kMaxLabelLength;
  std::memcpy(label.name, name.data(), length * sizeof(char16_t));
  label.name[length] = 0;
  // The label stands for the next step to be appended. At the end of a task that is one past the
  // last step.
  label.step_index = state.open_task.step_count;
  state.label_index.emplace(Text(label.name), state.label_count - 1);
}

// Takes over `argument`, which for some keywords is a pointer to text from the config heap. With
// `if` as step 0, one step, `else` as step 2, one step and `endif`, the if gets target 3 and the
// else target 4.
void AppendStep(int keyword, uintptr_t argument, uint32_t comparison, ReaderState& state) {
  const Keyword& row = KeywordTable[keyword];
  Task& task = state.open_task;
  // Room for one more step. The array grows by half its size at a time, so
  // that a long task is not copied once per step, and is cut to its length
  // when the task is stored.
  if (task.step_count == state.step_capacity) {
    // Goes 0, 4, 10, 19: half as much again plus 4, so that it also grows from nothing.
    const uint32_t capacity = state.step_capacity + state.step_capacity / 2 + 4;
    auto* grown = static_cast<Step*>(ConfigReallocate(task.steps, capacity * sizeof(Step)));
    if (grown == nullptr) {
      if (row.flags & OwnsString) ConfigFree(reinterpret_cast<void*>(argument));
      ReportNoMemory(u"task");
      return;
    }
    task.steps = grown;
    state.step_capacity = capacity;
  }
  Step* steps = task.steps;
  const uint32_t i = task.step_count;
  Step step;
  if (row.flags & FlowControl) {
    switch (row.parameter) {
      case 0:  // if
        if (state.if_depth == kMaxIfDepth) {
          ReportTooManyIfs();
          return;
        }
        // Incremented first, so entry 0 keeps kNoOpenIf.
        state.if_stack[++state.if_depth] = i;
        step = {StepFlow | comparison, argument};
        break;
      case 1: {  // else
        const uint32_t open = state.if_stack[state.if_depth];
        // kNoOpenIf and kElseSeen are the same bit, so this one test catches an else without an if
        // as well as a second else.
        if (open & kElseSeen) {
          ReportUnexpected(u"else");
          return;
        }
        // One past the else step, which is itself the jump that ends the first branch.
        SetTarget(steps[open], i + 1);
        step = {StepFlow, 0};
        state.if_stack[state.if_depth] = i | kElseSeen;
        break;
      }
      case 2:  // endif: no step, only the target of the open if or else
        if (state.if_depth == 0) {
          ReportUnexpected(u"endif");
        } else {
          // The mask takes off the else mark to get the step's index. The target is the step that
          // comes next, whichever statement adds it.
          SetTarget(steps[state.if_stack[state.if_depth] & ~kElseSeen], i);
          --state.if_depth;
        }
        return;
      case 3:  // goto
        if (argument == 0) {
          ReportExpectedLabel();
          return;
        }
        step = {StepFlow | StepGotoPending, argument};
        break;
      default:  // exit, with its status when given (`comparison` is StepExitStatus then)
        step = {StepFlow | ExitTarget | (comparison & StepExitStatus), argument};
        break;
    }
  } else {
    // Other steps hold the keyword's index as their code; StepOwnsText looks it up in KeywordTable
    // again.
    step = {static_cast<uint32_t>(keyword), argument};
  }
  step.line = static_cast<uint32_t>(LineNumber);
  steps[i] = step;
  task.step_count = i + 1;
}

// Must run while the task's context is still on the stack, since EnclosingContext() decides
// whether a job gets the task. Every way out leaves open_task empty.
void CloseTask(ReaderState& state) {
  if (state.if_depth != 0) {
    ReportNoEndif();
    state.if_depth = 0;
    ResetOpenTask(state);
    return;
  }
  // Jump targets are 16 bits wide and 65534 means past the end.
  if (state.open_task.step_count > kMaxTaskSteps) {
    ReportTooManySteps();
    ResetOpenTask(state);
    return;
  }
  if (!ResolveGotos(state)) return;
  DiscardLabels(state);
  Task& task = state.open_task;
  // A block without steps, even one with labels, is dropped without a message.
  if (task.step_count == 0) {
    ResetOpenTask(state);
    return;
  }

  const TextView block_name = state.BlockName();
  char16_t* name = NewOwnedText(block_name.data(), block_name.size());
  Configuration& config = TheConfiguration;
  Task* table = nullptr;
  if (name != nullptr) {
    // Tried only once the name exists, and TaskCount rises only after both succeed, so a failure
    // adds no half-built task.
    table = static_cast<Task*>(GrowTable(config.TaskTable, config.TaskCount, &state.task_capacity, sizeof(Task)));
  }
  if (table == nullptr) {
    ConfigFree(name);
    ResetOpenTask(state);
    ReportNoMemory(u"task");
    return;
  }
  config.TaskTable = table;
  task.steps = static_cast<Step*>(ConfigShrink(task.steps, task.step_count * sizeof(Step)));
  task.name = name;
  const int32_t index = static_cast<int32_t>(config.TaskCount);
  table[index] = task;
  ++config.TaskCount;
  // Cleared without freeing: the name and the steps now belong to the table's record.
  state.open_task = Task{};
  state.step_capacity = 0;
  // The key views the name's own text, which stays where it is when TaskTable is moved to grow.
  state.task_names.emplace(TextView(name, block_name.size()), index);

  if (state.EnclosingContext() == CtxJob) {
    state.open_job.task = index;
  } else {
    const int slot = SpecialSlotNamed(name);
    if (slot >= 0) config.SpecialTaskSlots[slot] = index;
  }
}

// Tells whether `argument` is a pointer to free: the label of a goto not yet resolved, or the text
// of a keyword marked OwnsString. In other steps it may be a plain number.
bool StepOwnsText(const Step& step) {
  if (step.code == (StepFlow | StepGotoPending)) return true;
  return (step.code & StepFlow) == 0 && step.code < static_cast<uint32_t>(kKeywordCount) &&
         (KeywordTable[step.code].flags & OwnsString) != 0;
}

void FreeTask(Task& task) {
  ConfigFree(task.name);
  task.name = nullptr;
  // The texts go before the array, which holds the only pointers to them.
  for (uint32_t i = 0; i < task.step_count; ++i) {
    if (StepOwnsText(task.steps[i])) ConfigFree(reinterpret_cast<void*>(task.steps[i].argument));
  }
  ConfigFree(task.steps);
  task.steps = nullptr;
  task.step_count = 0;
}

// Leaves if_depth alone; StartTask and CloseTask set it to 0 themselves.
void ResetOpenTask(ReaderState& state) {
  FreeTask(state.open_task);
  state.open_task = Task{};
  state.step_capacity = 0;
  DiscardLabels(state);
}

void DiscardLabels(ReaderState& state) {
  ConfigFree(state.labels);
  state.labels = nullptr;
  state.label_count = 0;
  state.label_capacity = 0;
  state.label_index.clear();
}

// Searches the stored table one by one and needs no ReaderState, unlike the map lookup used during
// a read. Names must match in case; -1 means none.
int32_t FindTask(TextView name) {
  const Configuration& config = TheConfiguration;
  for (uint32_t i = 0; i < config.TaskCount; ++i) {
    if (TextView(config.TaskTable[i].name) == name) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t FindLabel(const ReaderState& state, TextView name) {
  const auto found = state.label_index.find(Text(name));
  return found == state.label_index.end() ? -1 : static_cast<int32_t>(found->second);
}

}  // namespace tovrin
