// The entries of a handler module: initialisation and exit, the class object and whether the
// module may be unloaded. Compiled into every handler module (the handlercommon object library).
#include "handlers/common/ComObject.h"
#include "handlers/common/ServerState.h"

#define KV_HANDLER_EXPORT extern "C" __attribute__((visibility("default")))

KV_HANDLER_EXPORT int LibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }

KV_HANDLER_EXPORT int WEP(int) { return 1; }

KV_HANDLER_EXPORT HRESULT DLLGETCLASSOBJECT(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = kv::handler::NewClassFactory(rclsid);
  if (!factory) return E_OUTOFMEMORY;
  return kv::handler::HandOut(factory, riid, ppv);
}

KV_HANDLER_EXPORT HRESULT DLLCANUNLOADNOW() { return kv::handler::Server().CanUnloadNow(); }
