// FindResource, LoadResource, LoadString and the rest over the resource blocks of loaded modules.
#include "platform/kernel/resource.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/kernel/handle_table.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/module_internal.h"

namespace {

// What an HRSRC stands for. The module is kept so that a handle used with another module's
// instance is rejected.
struct ResourceRef {
  HINSTANCE module;
  const kv::ResourceEntry* entry;
};

struct Loaded {
  HINSTANCE module;
  uint32_t res;
  int uses;
};

// The mutex guards all four maps and tables. `loaded` and `copyOf` mirror each other: a resource
// has at most one shared copy, and entries must be added to and removed from both together.
struct Resources {
  std::mutex mutex;
  kv::HandleTable<ResourceRef> refs;
  std::map<std::pair<HINSTANCE, const kv::ResourceEntry*>, uint32_t> byEntry;
  std::map<HGLOBAL, Loaded> loaded;
  std::map<uint32_t, HGLOBAL> copyOf;  // resource handle -> its loaded copy
};

// Never deleted, so code running during static destruction can still use the tables.
Resources& resources() {
  static Resources* r = new Resources;  // lives until exit
  return *r;
}

// Replaces a null instance by the main module's own, so both spellings lead to the same keys and
// handles.
HINSTANCE moduleOrMain(HINSTANCE h) {
  if (h) return h;
  kv::ModuleState* s = kv::ModuleStateOf(nullptr);
  return s ? s->instance : nullptr;
}

const kv::ResourceBlock* blockOf(HINSTANCE h) {
  kv::ModuleState* s = kv::ModuleStateOf(h);
  return s ? s->resources : nullptr;
}

// Handles are small integers cast to pointers. Anything above 0xFFFF becomes 0, the value
// FindResource treats as a failed insertion.
uint32_t fromHandle(HRSRC h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  return v > 0xFFFF ? 0 : static_cast<uint32_t>(v);
}

// The entry of a resource handle of that module, or null. Holds the lock.
const kv::ResourceEntry* entryOf(Resources& r, HINSTANCE module, HRSRC res) {
  ResourceRef* ref = r.refs.Get(fromHandle(res));
  return ref && ref->module == module ? ref->entry : nullptr;
}

}  // namespace

HRSRC FindResource(HINSTANCE hinst, LPCSTR name, LPCSTR type) {
  if (!type || !name) return nullptr;
  HINSTANCE module = moduleOrMain(hinst);
  const kv::ResourceBlock* block = blockOf(module);
  if (!block) return nullptr;
  const kv::ResourceEntry* e = block->Find(kv::ResName(type), kv::ResName(name));
  if (!e) return nullptr;
  Resources& r = resources();
  std::lock_guard lock(r.mutex);
  // Keyed by the entry's address, so repeated lookups return the same handle even when the name is
  // spelled differently, such as 5 and "#5".
  auto key = std::make_pair(module, e);
  auto it = r.byEntry.find(key);
  if (it != r.byEntry.end()) return reinterpret_cast<HRSRC>(static_cast<uintptr_t>(it->second));
  uint32_t h = r.refs.Insert(std::make_unique<ResourceRef>(ResourceRef{module, e}));
  if (!h) return nullptr;
  r.byEntry[key] = h;
  return reinterpret_cast<HRSRC>(static_cast<uintptr_t>(h));
}

// The first call copies the entry into global memory; later calls return that same copy and raise
// its use count, so each successful load needs its own FreeResource.
HGLOBAL LoadResource(HINSTANCE hinst, HRSRC res) {
  HINSTANCE module = moduleOrMain(hinst);
  Resources& r = resources();
  std::lock_guard lock(r.mutex);
  const kv::ResourceEntry* e = entryOf(r, module, res);
  if (!e) return nullptr;
  uint32_t key = fromHandle(res);
  if (auto it = r.copyOf.find(key); it != r.copyOf.end()) {
    ++r.loaded[it->second].uses;
    return it->second;
  }
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(e->data.size()));
  if (!g) return nullptr;
  // An empty resource still gets a handle; only the copying is skipped.
  if (!e->data.empty()) {
    void* p = GlobalLock(g);
    std::memcpy(p, e->data.data(), e->data.size());
    GlobalUnlock(g);
  }
  r.loaded[g] = Loaded{module, key, 1};
  r.copyOf[key] = g;
  return g;
}

void* LockResource(HGLOBAL h) { return GlobalLock(h); }

// After two loads, the first call lowers the count to 1 and the second releases the memory; both
// return FALSE. TRUE means the handle is not a loaded resource.
BOOL FreeResource(HGLOBAL h) {
  Resources& r = resources();
  std::lock_guard lock(r.mutex);
  auto it = r.loaded.find(h);
  if (it == r.loaded.end()) return TRUE;
  if (--it->second.uses > 0) return FALSE;
  // Must precede the erase below, which invalidates `it`.
  r.copyOf.erase(it->second.res);
  r.loaded.erase(it);
  GlobalFree(h);
  return FALSE;
}

DWORD SizeofResource(HINSTANCE hinst, HRSRC res) {
  HINSTANCE module = moduleOrMain(hinst);
  Resources& r = resources();
  std::lock_guard lock(r.mutex);
  const kv::ResourceEntry* e = entryOf(r, module, res);
  return e ? static_cast<DWORD>(e->data.size()) : 0;
}

int LoadString(HINSTANCE hinst, UINT id, LPSTR buf, int size) {
  if (!buf || size <= 0) return 0;
  // Set before the lookups, so every later failure leaves an empty string in the buffer.
  buf[0] = 0;
  const kv::ResourceBlock* block = blockOf(moduleOrMain(hinst));
  if (!block) return 0;
  std::optional<std::string> s = block->String(id);
  if (!s) return 0;
  // Copying stops at an embedded NUL or when the buffer is full: "Frames" with size 4 gives "Fra"
  // and returns 3.
  size_t n = std::min(strnlen(s->data(), s->size()), static_cast<size_t>(size - 1));
  std::memcpy(buf, s->data(), n);
  buf[n] = 0;
  return static_cast<int>(n);
}

namespace kv::detail {

// Drops every handle and loaded copy of one module, whatever the use counts. The keys hold
// addresses inside the module's block, so if they outlived it, a later module at the same
// addresses could be given stale handles.
void ForgetModuleResources(HINSTANCE module) {
  Resources& r = resources();
  std::lock_guard lock(r.mutex);
  for (auto it = r.byEntry.begin(); it != r.byEntry.end();) {
    if (it->first.first != module) {
      ++it;
      continue;
    }
    uint32_t h = it->second;
    if (auto c = r.copyOf.find(h); c != r.copyOf.end()) {
      GlobalFree(c->second);
      // Uses the handle held by `c`, so it has to run before `c` is erased.
      r.loaded.erase(c->second);
      r.copyOf.erase(c);
    }
    r.refs.Remove(h);
    it = r.byEntry.erase(it);
  }
}

}  // namespace kv::detail
