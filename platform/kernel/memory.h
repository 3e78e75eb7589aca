// Global and local memory blocks behind handles.
#pragma once

#include "platform/kernel/windef.h"

// GMEM_FIXED is zero and cannot be tested as a bit: a block is fixed when GMEM_MOVEABLE is absent.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_DISCARDED 0x4000
// Masks the lock count in the result of GlobalFlags and is also the highest count GlobalLock
// reaches.
#define GMEM_LOCKCOUNT 0x00FF

// These must equal their GMEM counterparts, because the Local functions hand their flags on
// unchanged.
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

KVAPI HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
KVAPI HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags);
KVAPI void* GlobalLock(HGLOBAL h);
KVAPI BOOL GlobalUnlock(HGLOBAL h);
KVAPI HGLOBAL GlobalFree(HGLOBAL h);
KVAPI DWORD GlobalSize(HGLOBAL h);
KVAPI UINT GlobalFlags(HGLOBAL h);
KVAPI HGLOBAL GlobalHandle(const void* p);  // the block that starts at p, or 0
KVAPI DWORD GlobalCompact(DWORD minFree);

KVAPI HLOCAL LocalAlloc(UINT flags, UINT bytes);
KVAPI HLOCAL LocalReAlloc(HLOCAL h, UINT bytes, UINT flags);
KVAPI void* LocalLock(HLOCAL h);
KVAPI BOOL LocalUnlock(HLOCAL h);
KVAPI HLOCAL LocalFree(HLOCAL h);
KVAPI UINT LocalSize(HLOCAL h);

// Works only for the address at which a block starts, not for one inside it.
#define GlobalPtrHandle(lp) ((HGLOBAL)GlobalHandle(lp))
#define GlobalLockPtr(lp) ((BOOL)GlobalLock(GlobalPtrHandle(lp)))
#define GlobalUnlockPtr(lp) GlobalUnlock(GlobalPtrHandle(lp))
// A failed allocation gives handle 0, which GlobalLock turns into a null pointer.
#define GlobalAllocPtr(flags, cb) (GlobalLock(GlobalAlloc((flags), (cb))))
// Unlocks once, then frees. The result is FALSE on success, since GlobalFree returns 0 then. The
// argument is evaluated twice.
#define GlobalFreePtr(lp) (GlobalUnlockPtr(lp), (BOOL)(uintptr_t)GlobalFree(GlobalPtrHandle(lp)))
