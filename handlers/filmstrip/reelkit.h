// REELKIT: the Adobe Filmstrip AVI file handler, an in-process server. Module state shared by
// every user of the module.
#pragma once

#include <atomic>

#include "handlers/filmstrip/resource.h"
#include "platform/com/com.h"

// {00028900-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_FilmStripFile = MakeOleGuid(0x00028900);

// The class factory's lock flag (a flag, not a count).
extern std::atomic<BOOL> fLocked;
// References to handler objects: every AddRef and Release of a file object's own IUnknown.
extern std::atomic<ULONG> uUseCount;
// Class factories alive: a factory someone holds keeps the module loaded too.
extern std::atomic<ULONG> uFactoryCount;
