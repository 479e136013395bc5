// What the reader keeps while it reads one configuration file: the current
// statement, the stack of open blocks, and the task or job being built.
// Lives only inside one ReadConfiguration call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "config/configuration.h"
#include "config/keywords.h"

namespace tovrin {

inline constexpr size_t kMaxWordLength = 47;    // statement words and block names
inline constexpr size_t kMaxValueLength = 322;  // the rest of a line
inline constexpr size_t kMaxLabelLength = 46;   // a word of 47 less its ':'
inline constexpr int kMaxIfDepth = 47;
inline constexpr int kMaxBlockDepth = 2;        // a task inside a job

// The entry of IfStack that stands for no open `if`.
inline constexpr uint32_t kNoOpenIf = 0x80000000;
// Marks an IfStack entry whose `if` has had its `else`.
inline constexpr uint32_t kElseSeen = 0x80000000;

struct Label {
  char16_t name[kMaxLabelLength + 2];
  uint32_t step_index;
};

struct ReaderState {
  // The statement being handled: word and value, each zero-ended.
  char16_t word[kMaxWordLength + 1] = {};
  size_t word_length = 0;
  char16_t value[kMaxValueLength + 1] = {};
  size_t value_length = 0;

  // Open blocks: entry 0 is the top level.
  uint32_t context_stack[kMaxBlockDepth + 1] = {CtxTop, 0, 0};
  int depth = 0;
  // On while the rest of a rejected task block is passed over.
  bool skip_block = false;
  // Name of the block being opened, zero-ended.
  char16_t block_name[kMaxWordLength + 1] = {};

  // The task being compiled, its labels and its open `if`s.
  Task open_task;
  uint32_t step_capacity = 0;  // steps that open_task.steps has room for
  Label* labels = nullptr;  // from ConfigAllocate
  uint32_t label_count = 0;
  uint32_t label_capacity = 0;  // labels that `labels` has room for
  // Index of `labels` by name, so that neither defining nor resolving a
  // label searches them all.
  std::unordered_map<Text, uint32_t> label_index;
  uint32_t if_stack[kMaxIfDepth + 1] = {kNoOpenIf};
  int if_depth = 0;

  // The job being built.
  Job open_job;

  // What `onfailure` statements named ("none" or a task's name), looked up
  // once the whole file is read: a statement may come before the task it
  // names. `job` is the job's index in JobTable.
  struct FailureTaskName {
    Text name;
    int32_t line = 0;
    uint32_t job = 0;
  };
  std::vector<FailureTaskName> failure_task_names;      // the stored jobs' own
  std::optional<FailureTaskName> open_job_failure_task;  // the open job's
  std::optional<FailureTaskName> default_failure_task;   // the top level's

  // Names of TaskTable, so that a file of many tasks is not searched
  // through once per block. The views point into the tasks' own names.
  std::unordered_map<TextView, int32_t> task_names;
  // Records that TaskTable and JobTable have room for; both grow by half
  // and are cut to their length when the read ends.
  uint32_t task_capacity = 0;
  uint32_t job_capacity = 0;

  uint32_t Context() const { return context_stack[depth]; }
  uint32_t EnclosingContext() const { return depth > 0 ? context_stack[depth - 1] : CtxTop; }
  TextView Word() const { return TextView(word, word_length); }
  TextView Value() const { return TextView(value, value_length); }
  TextView BlockName() const { return TextView(block_name); }
};

}  // namespace tovrin
