// REELKIT's entries: the class object and whether the module may be unloaded.
#include "handlers/filmstrip/reelkit.h"

#include <new>

#include "handlers/filmstrip/CAVIFileCF.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"

std::atomic<BOOL> fLocked{FALSE};
std::atomic<ULONG> uUseCount{0};
std::atomic<ULONG> uFactoryCount{0};

int ReelkitString(UINT id, LPSTR buf, int size) {
  kv::ModuleState* self = KV_THIS_MODULE();
  int n = self ? LoadString(self->instance, id, buf, size) : 0;
  if (n == 0 && size > 0) buf[0] = 0;
  return n;
}

extern "C" __attribute__((visibility("default"))) int LibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }

extern "C" __attribute__((visibility("default"))) int WEP(int) { return 1; }

extern "C" __attribute__((visibility("default"))) HRESULT DLLGETCLASSOBJECT(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto* factory = new (std::nothrow) CAVIFileCF(rclsid);
  if (!factory) return E_OUTOFMEMORY;
  factory->AddRef();
  HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();  // deletes the factory when the interface was refused
  return hr;
}

extern "C" __attribute__((visibility("default"))) HRESULT DLLCANUNLOADNOW() {
  return fLocked || uUseCount != 0 || uFactoryCount != 0 ? S_FALSE : S_OK;
}
