/*
 * Merges adjacent free blocks of the process heap and decommits large ones.
 */
#include <windows.h>

#include "config/config_heap.h"

namespace tovrin {

void CompactHeap() { HeapCompact(GetProcessHeap(), 0); }

}  // namespace tovrin
