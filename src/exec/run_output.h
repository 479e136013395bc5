// What a run's programs print: one pipe per run, made when the run starts
// its first program, whose write end every program of the run gets as its
// standard output and error (in the order written, as a terminal shows
// them), and a thread of the service that reads the other end at once into
// a bounded keeper (history/output_keeper.h). A program never waits for the
// service longer than a read takes, and never gets an error or a signal
// from it: what it prints once the run's record is written is read and
// thrown away, and at the service's end the pipes still written to are
// handed to a drainer that outlives it (base/pipe.h).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "history/output_keeper.h"
#include "history/run_record.h"

namespace tovrin {

struct RunOutputState;

class RunOutput {
 public:
  /// Keeps at most `limit` bytes; 0 keeps nothing, and the programs print
  /// where the service's own output goes.
  explicit RunOutput(uint64_t limit = kDefaultOutputLimit) : limit_(limit) {}
  ~RunOutput();
  RunOutput(const RunOutput&) = delete;
  RunOutput& operator=(const RunOutput&) = delete;

  /// The write end to give a program that starts now, or -1 (kInheritStream)
  /// for the service's own streams: when no history is kept, the limit is
  /// 0, the record is written, or no pipe could be had. Every call that
  /// gave an end is followed by Return once the start is over.
  intptr_t Lend();
  void Return();

  /// Ends the keeping: the service's write end closes, what the programs
  /// printed until they all closed theirs, or for a short while at most, is
  /// written to the output folder, and its fields go into `record` (may be
  /// null: nothing is written). Once only; later calls do nothing.
  void Finish(RunRecord* record, FileTime start, uint32_t job);

 private:
  // Whose Lend and Finish may come from two threads: the worker's and the
  // stop's, for a run it gives up on.
  std::mutex lock_;
  uint64_t limit_;
  bool finished_ = false;
  std::shared_ptr<RunOutputState> state_;
};

/// Hands the read ends that programs still write to over to a drainer
/// that outlives the service (base/pipe.h). Called once, as the service
/// ends; the outputs of runs still busy are not written after it.
void HandOverRunOutputs();

}  // namespace tovrin
