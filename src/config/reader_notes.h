// What `halvo check` adds to the reader's errors: warnings about statements
// that the reader accepts as the language defines them but that almost
// surely do not say what was meant (`period 10m` is ten seconds), and hints
// under errors that name their cause (which cron field, which open block).
// The reader feeds every statement through here only while a sink asks for
// notes; the service's reading is untouched.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "config/reader_state.h"

namespace tovrin {

class ReaderNotes {
 public:
  /// Before the keyword statement `keyword` of `state` is handed on: keeps
  /// what the decoders may change.
  void BeforeKeyword(int keyword, const ReaderState& state);
  /// After it was handled; `rejected` when an error was reported for it.
  void AfterKeyword(const ReaderState& state, bool rejected);
  /// A statement word that is no keyword in its context was reported.
  void AfterBadWord(const ReaderState& state);
  /// Before the closing brace of the current block is handled.
  void BeforeClose(const ReaderState& state);
  /// The current block was reported as left open by the end of the file.
  void AfterLeftOpen(const ReaderState& state);

 private:
  struct OpenIf {
    int32_t line;
    bool rejected;
  };

  void NumberNotes(bool rejected);
  void TimeLimitHint();
  void ConditionNotes(bool rejected);
  void CronHint();
  void IfNotes(bool rejected);
  void RepeatNotes();
  void BlockOpened(const ReaderState& state);

  // The statement being handled.
  int keyword_ = -1;
  Text value_;
  int depth_before_ = 0;
  uint32_t context_ = 0;
  bool had_cron_ = false;

  // Per open block (index = depth): the line that opened it, and the line
  // of each setting given in it so far (0: none).
  struct Block {
    int32_t line = 0;
    int32_t setting_lines[64] = {};
  };
  Block blocks_[kMaxBlockDepth + 1];

  // The open job: where its times were written.
  int32_t start_line_ = 0;
  int32_t cron_line_ = 0;
  Text cron_text_;
  bool cron_matches_nothing_ = false;

  // The ifs of the open task, as written, whether the reader took them or not.
  std::vector<OpenIf> ifs_;
};

}  // namespace tovrin
