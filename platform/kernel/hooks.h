// Internal hooks that the test-support library sets; the suite's code never includes this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kv::hooks {

struct MemoryHooks {
  uint32_t cap = 0;       // largest block GlobalAlloc grants; 0 for no cap
  int64_t failAfter = -1;  // allocations that still succeed before every one fails; -1 for never
};
MemoryHooks& Memory();

}  // namespace kv::hooks
