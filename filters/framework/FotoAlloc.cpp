/*
 * Builds the two-block memory handles and prepares a record's parameter block. Both blocks stay
 * locked, because the master block stores the data block's address directly.
 */
#include "filters/framework/FotoAlloc.h"

#include <cstring>

#include "filterhost/FotoHandle.h"
#include "filters/framework/FilterLibrary.h"
#include "platform/kernel/memory.h"

namespace {

void* allocLocked(uint32_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) GlobalFree(h);
  return p;
}

}  // namespace

FOTOHANDLE AllocHandle(uint32_t n) {
  auto* master = static_cast<FOTOMASTER*>(allocLocked(sizeof(FOTOMASTER)));
  if (!master) return nullptr;
  void* data = allocLocked(n);
  if (!data) {
    // The master block has no owner yet, so it is released here before the failure is reported.
    FreeLockedBlock(master);
    return nullptr;
  }
  master->data = data;
  master->tag = FOTO_TAG;
  return master;
}

BOOL InitParameters(FilterRecord* record) {
  if (!record) return FALSE;
  const uint32_t size = kFilterLibrary.parameterSize;
  if (!record->parameters || FotoDataSize(record->parameters) < size) {
    // A block too small is another library's: it stays its owner's, this library takes a new one.
    FOTOHANDLE h = AllocHandle(size);
    if (!h) return FALSE;
    record->parameters = h;
  }
  // Defaults are written even when the existing block was large enough and is kept, so a call
  // discards the settings in it.
  void* block = FotoData(record->parameters);
  if (kFilterLibrary.writeDefaults) {
    kFilterLibrary.writeDefaults(block);
  } else {
    std::memset(block, 0, size);
  }
  return TRUE;
}
