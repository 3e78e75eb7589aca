// SEQUENCE's entries: the class object and whether the module may be unloaded.
#include "handlers/sequence/sequence.h"

#include <new>

#include "handlers/sequence/CSequenceFileCF.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"

std::atomic<BOOL> g_fLocked{FALSE};
std::atomic<ULONG> g_cRefs{0};
std::atomic<ULONG> g_cFactories{0};

int SequenceString(UINT id, LPSTR buf, int size) {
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
  auto* factory = new (std::nothrow) CSequenceFileCF(rclsid);
  if (!factory) return E_OUTOFMEMORY;
  factory->AddRef();
  HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();  // deletes the factory when the interface was refused
  return hr;
}

extern "C" __attribute__((visibility("default"))) HRESULT DLLCANUNLOADNOW() {
  return g_fLocked || g_cRefs != 0 || g_cFactories != 0 ? S_FALSE : S_OK;
}
