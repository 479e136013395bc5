// Compilation of task blocks into flat step programs: the block statements
// (`task`, `onstarthalvo`, `job`), labels, flow control with resolved jump
// targets, and the closing of a task block into TaskTable.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "config/configuration.h"
#include "config/reader_state.h"

namespace tovrin {

/// Handles a block statement (`task`, `onstarthalvo`, `job`) whose value is
/// in `state`: opens its block, or names an existing task. May change the
/// value.
void OpenBlock(int keyword, ReaderState& state);

/// Defines label `name` (lower case, without its ':') at the next step of
/// the open task.
void DefineLabel(TextView name, ReaderState& state);

/// Adds the step of `keyword` with `argument` to the open task; `comparison`
/// (CompareOp shifted to its bits, and StepUseResult) comes only with `if`.
/// Takes ownership of an owned text argument, freeing it when no step is made.
void AppendStep(int keyword, uintptr_t argument, uint32_t comparison, ReaderState& state);

/// Handles the closing brace of a task block: resolves its gotos and stores
/// it in TaskTable, or drops it with its message.
void CloseTask(ReaderState& state);

/// Frees the name, the owned step texts and the steps of `task`, leaving it
/// with none.
void FreeTask(Task& task);

/// Drops the task being compiled with its steps and labels.
void ResetOpenTask(ReaderState& state);

/// Frees the labels of the open task.
void DiscardLabels(ReaderState& state);

/// Returns the index in TheConfiguration.TaskTable of the task named exactly
/// `name`, or -1.
int32_t FindTask(TextView name);

/// Returns the index of the open task's label named exactly `name`, or -1.
int32_t FindLabel(const ReaderState& state, TextView name);

/// Whether step `step` is a command step whose argument is an owned text.
bool StepOwnsText(const Step& step);

}  // namespace tovrin
