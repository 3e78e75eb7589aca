/*
 * Sets the kernel's virtual clock for the lifetime of an object and removes it at the end, keeping
 * no time of its own.
 */
#include "platform/testsupport/clock_seam.h"

#include "platform/kernel/hooks.h"

namespace kv::test {

VirtualClock::VirtualClock(DWORD start) { hooks::SetVirtualClock(start); }
VirtualClock::~VirtualClock() { hooks::SetVirtualClock(std::nullopt); }

DWORD VirtualClock::Now() const { return hooks::VirtualClock().value_or(0); }
void VirtualClock::Set(DWORD now) { hooks::SetVirtualClock(now); }
// DWORD arithmetic wraps: 0xFFFFFFFF advanced by 2 gives 1.
void VirtualClock::Advance(DWORD ms) { hooks::SetVirtualClock(static_cast<DWORD>(Now() + ms)); }

}  // namespace kv::test
