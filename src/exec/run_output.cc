#include "exec/run_output.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/pipe.h"
#include "base/sync.h"
#include "history/run_history.h"

namespace tovrin {

// How long the end of a run waits for its programs to close their output:
// a program that ends with the run has said all by then; one that goes on
// (runapp) has its later output thrown away.
constexpr uint32_t kOutputGraceMs = 500;

struct RunOutputState {
  explicit RunOutputState(uint64_t limit) : keeper(limit) {}
  std::mutex lock;
  OutputKeeper keeper;
  PipeEnds ends;
  uint32_t lent = 0;       // starts under way with the write end
  bool finishing = false;  // the write end closes when the last start is over
  bool finished = false;   // what comes now is thrown away
  Event closed{Event::Mode::kManualReset, false};  // every write end is closed
};

namespace {

// The read ends that a reader thread reads, for the hand-over at the end.
// A reader removes its end before it closes it, under the lock, so that the
// hand-over never passes on a number that is closed, or already another's.
std::mutex open_lock;
std::set<intptr_t>* open_ends = new std::set<intptr_t>;  // lives for the process
bool handed_over = false;

void ReadOutput(void* arg) {
  auto* held = static_cast<std::shared_ptr<RunOutputState>*>(arg);
  std::shared_ptr<RunOutputState> state = std::move(*held);
  delete held;
  constexpr size_t kChunk = 256 * 1024;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  for (;;) {
    const int64_t got = ReadPipe(state->ends.read, buffer.get(), kChunk);
    if (got <= 0) break;
    std::lock_guard<std::mutex> hold(state->lock);
    if (!state->finished) state->keeper.Add(std::string_view(buffer.get(), static_cast<size_t>(got)));
  }
  {
    std::lock_guard<std::mutex> hold(open_lock);
    // Handed over: the drainer has it, and the process ends without it.
    if (handed_over) return;
    open_ends->erase(state->ends.read);
    ClosePipeEnd(state->ends.read);
  }
  state->closed.Set();
}

// Closes the service's write end; under the state's lock.
void CloseWriteEnd(RunOutputState& state) {
  ClosePipeEnd(state.ends.write);
  state.ends.write = kNoPipeEnd;
}

}  // namespace

RunOutput::~RunOutput() { Finish(nullptr, 0, 0); }

intptr_t RunOutput::Lend() {
  if (limit_ == 0 || !RunHistoryKept()) return kNoPipeEnd;
  std::lock_guard<std::mutex> made(lock_);
  if (finished_) return kNoPipeEnd;
  if (!state_) {
    auto state = std::make_shared<RunOutputState>(limit_);
    if (!state->closed.valid() || !MakeOutputPipe(&state->ends)) return kNoPipeEnd;
    {
      std::lock_guard<std::mutex> hold(open_lock);
      if (handed_over) {
        ClosePipeEnd(state->ends.read);
        ClosePipeEnd(state->ends.write);
        return kNoPipeEnd;
      }
      open_ends->insert(state->ends.read);
    }
    Thread reader;
    uint32_t id = 0;
    auto* arg = new std::shared_ptr<RunOutputState>(state);
    if (!reader.Start(ReadOutput, arg, &id)) {
      delete arg;
      {
        std::lock_guard<std::mutex> hold(open_lock);
        open_ends->erase(state->ends.read);
      }
      ClosePipeEnd(state->ends.read);
      ClosePipeEnd(state->ends.write);
      return kNoPipeEnd;
    }
    reader.Close();  // it ends by itself once every write end is closed
    state_ = std::move(state);
  }
  std::lock_guard<std::mutex> hold(state_->lock);
  if (state_->finishing || state_->ends.write == kNoPipeEnd) return kNoPipeEnd;
  ++state_->lent;
  return state_->ends.write;
}

void RunOutput::Return() {
  std::lock_guard<std::mutex> made(lock_);
  if (!state_) return;
  std::lock_guard<std::mutex> hold(state_->lock);
  if (state_->lent > 0 && --state_->lent == 0 && state_->finishing) CloseWriteEnd(*state_);
}

void RunOutput::Finish(RunRecord* record, FileTime start, uint32_t job) {
  std::shared_ptr<RunOutputState> state;
  {
    std::lock_guard<std::mutex> made(lock_);
    if (finished_) return;
    finished_ = true;
    state = state_;
  }
  if (!state) return;
  {
    std::lock_guard<std::mutex> hold(state->lock);
    if (state->finishing) return;
    state->finishing = true;
    if (state->lent == 0) CloseWriteEnd(*state);
  }
  state->closed.Wait(kOutputGraceMs);
  std::string kept;
  uint64_t total = 0;
  bool cut = false;
  {
    std::lock_guard<std::mutex> hold(state->lock);
    state->finished = true;
    total = state->keeper.total();
    cut = state->keeper.cut();
    if (record != nullptr && total > 0) kept = state->keeper.Kept();
    state->keeper = OutputKeeper(0);  // the memory goes now, not with the reader
  }
  if (record == nullptr || total == 0) return;
  record->output_bytes = total;
  record->output_cut = cut;
  std::string name = NewRunOutputName(start, job);
  if (SaveRunOutput(name, kept)) record->output = std::move(name);
}

void HandOverRunOutputs() {
  std::lock_guard<std::mutex> hold(open_lock);
  if (handed_over) return;
  handed_over = true;
  const std::vector<intptr_t> ends(open_ends->begin(), open_ends->end());
  KeepDrainingAfterExit(ends.data(), ends.size());
}

}  // namespace tovrin
