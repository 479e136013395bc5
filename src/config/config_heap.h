// The heap that the configuration lives in: every task, step text, label and
// job table record comes from here, so that one place can report a failed
// allocation the way the reader reports it, and tests can make it fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrin {

/// Returns `size` bytes owned by the caller, or null when memory is short.
void* ConfigAllocate(size_t size);

/// Resizes `block` (which may be null) to `size` bytes; returns the block,
/// or null when memory is short, leaving `block` as it was.
void* ConfigReallocate(void* block, size_t size);

/// Shrinks `block` to `size` bytes (not 0); returns the block, which is the
/// old one, still whole, when it cannot be moved.
void* ConfigShrink(void* block, size_t size);

/// Makes room for one more record in a table of `count` records of `size`
/// bytes with room for `*capacity`: when it is full, the table grows by
/// half (so that reading stays linear in the number of records) and
/// `*capacity` follows. Returns the table, or null when memory is short,
/// leaving `table` and `*capacity` as they were.
void* GrowTable(void* table, uint32_t count, uint32_t* capacity, size_t size);

/// Releases a block from ConfigAllocate or ConfigReallocate; null is ignored.
void ConfigFree(void* block);

/// Returns an owned, zero-ended copy of `length` units of `text`, or null
/// when memory is short. Released with ConfigFree.
char16_t* NewOwnedText(const char16_t* text, size_t length);

/// Gives memory that the process no longer uses back to the system, after
/// the configuration has been read.
void CompactHeap();

namespace testing {

/// Lets `count` more allocations succeed and fails every later one, until
/// called again with -1 (the default: none fails).
void FailConfigAllocationsAfter(int count);

}  // namespace testing
}  // namespace tovrin
