/*
 * Keeps memory blocks behind small integer handles. GlobalAlloc puts a Block into the handle table
 * and records its data address in a second map, so that GlobalHandle can go from pointer to
 * handle. GlobalReAlloc and GlobalFree must keep that map in step with the table. The Local
 * functions pass straight through to the Global ones.
 */
#include "platform/kernel/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/handle_table.h"
#include "platform/kernel/hooks.h"

namespace {

constexpr DWORD kMaxBlock = 0x7FFFFFFF;  // no block reaches 2 GB

// Owns its data: destroying the Block frees the memory, so GlobalReAlloc must replace the pointer
// after it frees the old data.
struct Block {
  void* data = nullptr;
  DWORD size = 0;
  UINT flags = 0;
  UINT locks = 0;
  ~Block() { std::free(data); }
};

struct Heap {
  kv::HandleTable<Block> table;
  std::mutex mutex;  // guards byAddress
  std::unordered_map<const void*, uint32_t> byAddress;
};

Heap& heap() {
  static Heap* h = new Heap;  // lives until exit; modules may free blocks late
  return *h;
}

// Counts down on each request, even one that the cap then refuses. With failAfter at 2, two calls
// get past the counter and the third fails.
bool allowed(DWORD bytes) {
  auto& hooks = kv::hooks::Memory();
  if (hooks.failAfter == 0) return false;
  if (hooks.failAfter > 0) --hooks.failAfter;
  return hooks.cap == 0 || bytes <= hooks.cap;
}

// Zero-byte blocks still own one byte so that every live block has a distinct address.
void* allocate(DWORD bytes, bool zero) {
  size_t n = bytes ? bytes : 1;
  return zero ? std::calloc(1, n) : std::malloc(n);
}

Block* find(HGLOBAL h) { return heap().table.Get(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h))); }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
  if (bytes > kMaxBlock || !allowed(bytes)) return nullptr;
  auto block = std::make_unique<Block>();
  block->data = allocate(bytes, flags & GMEM_ZEROINIT);
  if (!block->data) return nullptr;
  block->size = bytes;
  // Zeroing is a one-time request, not a property of the block, so it is not stored.
  block->flags = flags & ~GMEM_ZEROINIT;
  const void* address = block->data;
  uint32_t h = heap().table.Insert(std::move(block));
  if (!h) return nullptr;
  std::lock_guard lock(heap().mutex);
  heap().byAddress[address] = h;
  return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(h));
}

HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags) {
  Block* b = find(h);
  if (!b) return nullptr;
  if (flags & GMEM_MODIFY) {
    // Only these two bits can change; the size argument is not used in this mode.
    b->flags = (b->flags & ~(GMEM_MOVEABLE | GMEM_DISCARDABLE)) | (flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE));
    return h;
  }
  if (bytes > kMaxBlock) return nullptr;
  if (bytes <= b->size) {  // shrinking keeps the block where it is
    b->size = bytes;
    return h;
  }
  if (!allowed(bytes)) return nullptr;
  // A locked block, or a fixed one, may grow only where it lies unless GMEM_MOVEABLE is given.
  if ((b->locks > 0 || !(b->flags & GMEM_MOVEABLE)) && !(flags & GMEM_MOVEABLE)) return nullptr;
  void* fresh = allocate(bytes, false);
  if (!fresh) return nullptr;
  // Only the current size is copied. Growing from 10 to 16 bytes copies 10 and, with
  // GMEM_ZEROINIT, clears the other 6.
  std::memcpy(fresh, b->data, b->size);
  if (flags & GMEM_ZEROINIT) std::memset(static_cast<BYTE*>(fresh) + b->size, 0, bytes - b->size);
  {
    std::lock_guard lock(heap().mutex);
    // The old address leaves the map before its memory is freed, because another allocation may
    // receive that address at once.
    heap().byAddress.erase(b->data);
    heap().byAddress[fresh] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
  }
  std::free(b->data);
  b->data = fresh;
  b->size = bytes;
  return h;
}

void* GlobalLock(HGLOBAL h) {
  Block* b = find(h);
  if (!b) return nullptr;
  // The count stops at 255 so that it fits the low byte GlobalFlags returns.
  if (b->locks < GMEM_LOCKCOUNT) ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
  Block* b = find(h);
  if (!b || b->locks == 0) return FALSE;
  // TRUE means the block is still locked. FALSE comes back both for the last unlock and for a
  // block that was not locked.
  return --b->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL h) {
  uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
  std::unique_ptr<Block> b = heap().table.Remove(id);
  if (!b) return h;  // the platform returns the handle on failure
  std::lock_guard lock(heap().mutex);
  // The lock is released before b frees the data, so the address is out of the map by the time it
  // can be reused. Locks do not prevent freeing.
  heap().byAddress.erase(b->data);
  return nullptr;
}

DWORD GlobalSize(HGLOBAL h) {
  Block* b = find(h);
  return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL h) {
  Block* b = find(h);
  // The lock count shares the result with the discardable bit, which lies above the low byte.
  return b ? ((b->flags & GMEM_DISCARDABLE) | b->locks) : 0;
}

HGLOBAL GlobalHandle(const void* p) {
  if (!p) return nullptr;
  std::lock_guard lock(heap().mutex);
  auto it = heap().byAddress.find(p);
  return it == heap().byAddress.end() ? nullptr : reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(it->second));
}

DWORD GlobalCompact(DWORD) { return kMaxBlock; }

// The local heap is the global one: the Parts use both only for private records.
HLOCAL LocalAlloc(UINT flags, UINT bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL h, UINT bytes, UINT flags) { return GlobalReAlloc(h, bytes, flags); }
void* LocalLock(HLOCAL h) { return GlobalLock(h); }
BOOL LocalUnlock(HLOCAL h) { return GlobalUnlock(h); }
HLOCAL LocalFree(HLOCAL h) { return GlobalFree(h); }
UINT LocalSize(HLOCAL h) { return GlobalSize(h); }
