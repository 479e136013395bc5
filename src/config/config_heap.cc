#include "config/config_heap.h"

#include <cstdlib>
#include <cstring>

namespace tovrin {
namespace {

// Allocations left before they start failing; -1 means never. Only tests
// change it, on the thread that reads the configuration.
int allocations_left = -1;

bool AllocationAllowed() {
  if (allocations_left < 0) return true;
  if (allocations_left == 0) return false;
  --allocations_left;
  return true;
}

}  // namespace

void* ConfigAllocate(size_t size) {
  if (!AllocationAllowed()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* ConfigReallocate(void* block, size_t size) {
  if (!AllocationAllowed()) return nullptr;
  return std::realloc(block, size == 0 ? 1 : size);
}

void* ConfigShrink(void* block, size_t size) {
  // Giving memory back never counts as an allocation that could fail.
  void* smaller = std::realloc(block, size);
  return smaller != nullptr ? smaller : block;
}

void* GrowTable(void* table, uint32_t count, uint32_t* capacity, size_t size) {
  if (count < *capacity) return table;
  const uint64_t wanted = uint64_t{*capacity} + *capacity / 2 + 4;
  const uint32_t grown = wanted > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(wanted);
  if (grown <= count) return nullptr;
  void* block = ConfigReallocate(table, grown * size);
  if (block != nullptr) *capacity = grown;
  return block;
}

void ConfigFree(void* block) { std::free(block); }

char16_t* NewOwnedText(const char16_t* text, size_t length) {
  auto* copy = static_cast<char16_t*>(ConfigAllocate((length + 1) * sizeof(char16_t)));
  if (copy == nullptr) return nullptr;
  if (length > 0) std::memcpy(copy, text, length * sizeof(char16_t));
  copy[length] = 0;
  return copy;
}

namespace testing {

void FailConfigAllocationsAfter(int count) { allocations_left = count < 0 ? -1 : count; }

}  // namespace testing
}  // namespace tovrin
