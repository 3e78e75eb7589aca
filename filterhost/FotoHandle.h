// Reading and freeing plug-in memory handles (FOTOHANDLE, see PIFilter.h). Whoever frees one first
// frees the data block, then the master block; the tag is not tested.
#pragma once

#include "filterhost/PIFilter.h"
#include "platform/kernel/memory.h"

// The data block of a handle, or null.
inline void* FotoData(FOTOHANDLE h) { return h ? h->data : nullptr; }

// The size of the data block behind a handle (0 when the handle or its block is not global memory).
inline DWORD FotoDataSize(FOTOHANDLE h) {
  if (!h || !h->data) return 0;
  HGLOBAL block = GlobalHandle(h->data);
  return block ? GlobalSize(block) : 0;
}

// Unlocks and frees the global block that starts at p.
inline void FreeLockedBlock(void* p) {
  if (!p) return;
  if (HGLOBAL block = GlobalHandle(p)) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
}

// Frees the data block, then the master block. Nothing for null; a pointer that is not a block's
// start is left alone.
inline void FreeFotoHandle(FOTOHANDLE h) {
  if (!h) return;
  if (!GlobalHandle(h)) return;
  FreeLockedBlock(h->data);
  FreeLockedBlock(h);
}
