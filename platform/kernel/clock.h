// Clocks: milliseconds since an arbitrary start, from a monotonic clock, wrapping at 32 bits (the
// unsigned difference of two readings is what counts). Tests install a virtual clock instead
// (platform/testsupport/clock_seam.h).
#pragma once

#include <functional>

#include "platform/kernel/windef.h"

KVAPI DWORD GetCurrentTime(void);
KVAPI DWORD GetTickCount(void);
KVAPI DWORD timeGetTime(void);

namespace kv {

// Called, in order of adding, whenever the virtual clock is set or advanced, with its new time
// (the timers of the window manager hook in here). Returns an id for RemoveClockListener.
int AddClockListener(std::function<void(DWORD now)> listener);
void RemoveClockListener(int id);
// True while a virtual clock stands in for the real one.
bool ClockIsVirtual();

}  // namespace kv
