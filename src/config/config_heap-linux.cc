/*
 * Returns free memory at the top of glibc's heap, and whole free pages, to the system.
 */
#include <malloc.h>

#include "config/config_heap.h"

namespace tovrin {

void CompactHeap() { malloc_trim(0); }

}  // namespace tovrin
