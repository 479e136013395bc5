// The configuration reader: cuts the file into statements, keeps track of
// the open blocks, and hands each statement to its decoder or compiler.
#include <cstring>
#include <optional>
#include <string>

#include "base/file.h"
#include "base/paths.h"
#include "base/sync.h"
#include "config/config_heap.h"
#include "config/config_text.h"
#include "config/configuration.h"
#include "config/decode_argument.h"
#include "config/job_definitions.h"
#include "config/lower_case.h"
#include "config/reader_notes.h"
#include "config/reader_state.h"
#include "config/report.h"
#include "config/task_compiler.h"
#include "log/log.h"

namespace tovrin {

Configuration TheConfiguration;

namespace {

// Where a statement may begin, these are passed over; the byte-order mark
// among them, wherever it stands.
bool IsBlank(char16_t c) { return c == 32 || c == 9 || c == 13 || c == 10 || c == 160 || c == 0xFEFF; }
bool IsInlineBlank(char16_t c) { return c == 32 || c == 9 || c == 160; }
bool EndsWord(char16_t c) {
  return c == 32 || c == 9 || c == 13 || c == 10 || c == 160 || c == u'{' || c == 0;
}
bool IsTrailingBlank(char16_t c) { return c == 32 || c == 9 || c == 13 || c == 160; }

void CloseBlock(ReaderState& state) {
  if (state.skip_block) {
    state.skip_block = false;  // the passed-over block is finished
  } else if (state.Context() == CtxTask) {
    CloseTask(state);
  } else if (state.Context() == CtxJob) {
    CloseJob(state);
  } else {
    ReportUnexpected(u"}");
    return;
  }
  --state.depth;
}

void HandleLabel(ReaderState& state) {
  if (state.Context() != CtxTask || state.word_length == 1) {
    ReportBadParameter(state.Word());
  } else if (state.value_length != 0) {
    ReportBadValue(state.Value());
  } else {
    DefineLabel(state.Word().substr(1), state);
  }
}

// Hands a keyword statement to its decoder or compiler.
void DecodeStatement(int keyword, ReaderState& state) {
  const Keyword& row = KeywordTable[keyword];
  if (row.kind == ArgBlock) {
    OpenBlock(keyword, state);
  } else if (row.kind == ArgCronSpec) {
    DecodeCronTime(state);
  } else if (row.kind == ArgCatchUp) {
    DecodeCatchUp(state);
  } else if (row.kind == ArgOverlap) {
    DecodeOverlap(state);
  } else if (row.kind == ArgTimeLimit) {
    DecodeTimeLimit(state);
  } else if (row.kind == ArgOutputLimit) {
    DecodeOutputLimit(state);
  } else if (row.kind == ArgFailureTask) {
    DecodeFailureTask(state);
  } else {
    DecodeArgument(keyword, state);
  }
}

// `notes`, when given, looks at the statement before and after it is handled.
void HandleKeyword(ReaderState& state, ReaderNotes* notes) {
  const int keyword = FindKeyword(state.word);
  if (keyword < 0 || (KeywordTable[keyword].flags & state.Context()) == 0) {
    ReportBadParameter(state.Word());
    if (notes != nullptr) notes->AfterBadWord(state);
    return;
  }
  const Keyword& row = KeywordTable[keyword];
  if (row.flags & LowercaseArg) LowerCase(state.value, state.value_length);
  if (notes == nullptr) return DecodeStatement(keyword, state);
  const uint32_t errors = ErrorsReported();
  notes->BeforeKeyword(keyword, state);
  DecodeStatement(keyword, state);
  notes->AfterKeyword(state, ErrorsReported() != errors);
}

// Reads every statement of the zero-ended `text`; false when it held no
// statement and no comment.
bool ReadStatements(const char16_t* p, ReaderState& state, ReaderNotes* notes) {
  bool any = false;
  for (;;) {
    while (IsBlank(*p)) {
      if (*p == 10) ++LineNumber;
      ++p;
    }
    if (*p == 0) return any;
    if (*p == u'#' || *p == u';') {  // a comment, up to the line feed
      any = true;
      while (*p != 0 && *p != 10) ++p;
      continue;
    }

    const char16_t* word = p;
    while (!EndsWord(*p)) ++p;
    const size_t word_length = static_cast<size_t>(p - word);
    // An over-long word is dropped; the rest of its line is read as more
    // statements.
    if (word_length > kMaxWordLength) continue;
    any = true;
    std::memcpy(state.word, word, word_length * sizeof(char16_t));
    state.word[word_length] = 0;
    state.word_length = word_length;

    if (IsInlineBlank(*p)) {
      while (IsInlineBlank(*p)) ++p;
    }
    state.value_length = 0;
    if (*p != 0 && *p != 13 && *p != 10) {
      const char16_t* value = p;
      while (*p != 0 && *p != 10) ++p;
      const char16_t* end = p;
      while (end > value && IsTrailingBlank(end[-1])) --end;
      size_t length = static_cast<size_t>(end - value);
      if (length > kMaxValueLength) length = kMaxValueLength;
      std::memcpy(state.value, value, length * sizeof(char16_t));
      state.value_length = length;
    }
    state.value[state.value_length] = 0;

    LowerCase(state.word, state.word_length);
    if (state.Word() == u"}" && state.value_length == 0) {
      if (notes != nullptr) notes->BeforeClose(state);
      CloseBlock(state);
    } else if (state.skip_block) {
      // Inside a block that is passed over.
    } else if (state.word[0] == u':') {
      HandleLabel(state);
    } else {
      HandleKeyword(state, notes);
    }
  }
}

// Drops the blocks that the end of the file left open, innermost first.
void DropOpenBlocks(ReaderState& state, ReaderNotes* notes) {
  for (; state.depth > 0; --state.depth) {
    const TextView kind = state.Context() == CtxTask ? u"task" : u"job";
    if (state.Context() == CtxTask) {
      // The task being compiled; a block passed over has none to drop.
      ResetOpenTask(state);
    } else {
      ConfigFree(state.open_job.name);
      state.open_job.name = nullptr;
    }
    state.skip_block = false;
    ReportNoClosingBrace(kind);
    if (notes != nullptr) notes->AfterLeftOpen(state);
  }
}

}  // namespace

void FreeConfiguration() { FreeConfiguration(TheConfiguration); }

void FreeConfiguration(Configuration& config) {
  for (uint32_t i = 0; i < config.TaskCount; ++i) FreeTask(config.TaskTable[i]);
  ConfigFree(config.TaskTable);
  config.TaskTable = nullptr;
  config.TaskCount = 0;
  for (uint32_t i = 0; i < config.JobCount; ++i) ConfigFree(config.JobTable[i].name);
  ConfigFree(config.JobTable);
  config.JobTable = nullptr;
  config.JobCount = 0;
  for (int32_t& slot : config.SpecialTaskSlots) slot = -1;
}

bool ReadConfiguration(Waitable* give_up, Text* why) {
  const Text path = ConfPath.value_or(Text());
  LogWriter({u" Reading configuration from '", path, u"'... "});
  Text text;
  {
    std::string bytes;
    std::string reason = "no file was named";
    if (!ConfPath || !File::ReadAll(path, &bytes, give_up, &reason)) {
      // A read given up for a stop has no reason of the file's.
      if (give_up != nullptr && give_up->IsSignaled()) reason.clear();
      const Text said = Utf8ToUtf16(reason);
      if (said.empty()) {
        LogWriter({u" Can't open configuration file"});
      } else {
        LogWriter({u" Can't open configuration file: ", said});
      }
      if (why != nullptr) *why = said;
      return false;
    }
    text = ConfigurationText(bytes);
  }

  FreeConfiguration();
  TheConfiguration.WaitThreads = 0;
  LineNumber = 1;
  ReaderState state;
  // Only `halvo check` asks for notes.
  std::optional<ReaderNotes> notes;
  if (NotesWanted()) notes.emplace();
  ReaderNotes* const notes_or_none = notes ? &*notes : nullptr;
  if (!ReadStatements(text.c_str(), state, notes_or_none) && HoldsMoreThanBlanks(text)) ReportNoStatementRead();
  text = Text();
  DropOpenBlocks(state, notes_or_none);
  DiscardLabels(state);
  ResolveFailureTasks(state);
  // The tables grew ahead of their records; the rest goes back.
  Configuration& config = TheConfiguration;
  if (config.TaskCount > 0) {
    config.TaskTable = static_cast<Task*>(ConfigShrink(config.TaskTable, config.TaskCount * sizeof(Task)));
  }
  if (config.JobCount > 0) {
    config.JobTable = static_cast<Job*>(ConfigShrink(config.JobTable, config.JobCount * sizeof(Job)));
  }
  LogWriter({u" Readed."});
  CompactHeap();
  return true;
}

}  // namespace tovrin
