/*
 * Writes the allocation limits into the kernel layer's shared Memory() state; the destructor sets
 * both back to unlimited, whatever held before.
 */
#include "platform/testsupport/memory_seam.h"

#include "platform/kernel/hooks.h"

namespace kv::test {

void SetGlobalAllocCap(uint32_t bytes) { hooks::Memory().cap = bytes; }
void FailGlobalAllocAfter(int64_t n) { hooks::Memory().failAfter = n; }

ScopedAllocPolicy::~ScopedAllocPolicy() {
  SetGlobalAllocCap(0);
  FailGlobalAllocAfter(-1);
}

}  // namespace kv::test
