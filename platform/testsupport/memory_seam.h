// Allocation failures and size caps for GlobalAlloc.
#pragma once

#include <cstdint>

namespace kv::test {

// GlobalAlloc and GlobalReAlloc refuse blocks larger than `bytes`; 0 lifts the cap.
void SetGlobalAllocCap(uint32_t bytes);
// The next `n` allocations succeed, every later one fails; -1 lets all succeed again.
void FailGlobalAllocAfter(int64_t n);

// Restores the allocation policy when it leaves scope.
class ScopedAllocPolicy {
 public:
  ScopedAllocPolicy() = default;
  ~ScopedAllocPolicy();
  ScopedAllocPolicy(const ScopedAllocPolicy&) = delete;
  ScopedAllocPolicy& operator=(const ScopedAllocPolicy&) = delete;
};

}  // namespace kv::test
