// The pipe that carries what a run's programs print to the service: the
// programs get its write end as their standard output and error, a thread
// of the service reads the other end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrin {

inline constexpr intptr_t kNoPipeEnd = -1;

struct PipeEnds {
  intptr_t read = kNoPipeEnd;   // the service's own; never inherited
  intptr_t write = kNoPipeEnd;  // lent to programs (Windows: inheritable, for an explicit list only)
};

/// Makes a pipe; false when the platform has none to give (no descriptors
/// left). A program that writes into it never waits on the service longer
/// than the service takes to read, which it does at once.
bool MakeOutputPipe(PipeEnds* ends);

/// Reads at most `size` bytes from `read_end`, waiting until some are
/// there; the count, 0 once every write end is closed, -1 on failure.
int64_t ReadPipe(intptr_t read_end, void* data, size_t size);

/// Closes one end; kNoPipeEnd is passed over.
void ClosePipeEnd(intptr_t end);

/// Called as the service ends, with the read ends that programs still
/// write to: keeps reading them, and throwing away what comes, after the
/// service's process is gone, so that those programs go on writing without
/// an error and without a signal. Linux: a process of its own (forked,
/// nothing but reads) that ends when the last of them is closed. Windows:
/// nothing; a later write fails with a broken pipe and the program goes on.
void KeepDrainingAfterExit(const intptr_t* read_ends, size_t count);

}  // namespace tovrin
