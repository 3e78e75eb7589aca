// SEQUENCE: the image-sequence AVI file handler, an in-process server. Module state shared by
// every user of the module.
#pragma once

#include <atomic>

#include "handlers/sequence/resource.h"
#include "platform/com/com.h"

// {00028904-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_SequenceFile = MakeOleGuid(0x00028904);

// The lock flag set by LockServer.
extern std::atomic<BOOL> g_fLocked;
// References taken on file objects.
extern std::atomic<ULONG> g_cRefs;
// Class factories alive: a factory someone holds keeps the module loaded too.
extern std::atomic<ULONG> g_cFactories;
