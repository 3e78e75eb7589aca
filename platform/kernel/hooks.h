// Internal hooks that the test-support library sets; the suite's code never includes this.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/kernel/windef.h"

namespace kv::hooks {

struct MemoryHooks {
  uint32_t cap = 0;        // largest block GlobalAlloc grants; 0 for no cap
  int64_t failAfter = -1;  // allocations that still succeed before every one fails; -1 for never
};
MemoryHooks& Memory();

// The virtual clock: while installed, the clock functions return its time.
void SetVirtualClock(std::optional<DWORD> now);
std::optional<DWORD> VirtualClock();

// The program directory (module loading) and the Windows directory (profiles); nullopt: the real one.
void SetProgramDirectory(std::optional<std::string> dir);
void SetWindowsDirectory(std::optional<std::string> dir);
void ForgetAllowedModuleFolders();
// The program directory found with dladdr, whatever the seam says.
std::string RealProgramDirectory();

// Where OutputDebugString goes; an empty function restores standard error.
void SetDebugSink(std::function<void(const char*)> sink);

}  // namespace kv::hooks
