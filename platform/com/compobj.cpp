/*
 * Finds class objects and creates instances through them, looking first at those registered by
 * running code and then at the registry's server modules. Creation asks the lookup for a class
 * factory, uses it once and releases it. Registering and revoking edit a mutex-guarded table that
 * the lookup reads.
 */
#include "platform/com/compobj.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/com/registry.h"
#include "platform/com/server_modules.h"

namespace {

struct Registration {
  DWORD cookie;
  CLSID clsid;
  LPUNKNOWN object;
};

struct ClassTable {
  std::mutex mutex;
  std::vector<Registration> entries;
  DWORD nextCookie = 1;
};

// Allocated on first use and not deleted, so the table stays usable while other statics are being
// destroyed at exit.
ClassTable& classes() {
  static auto* t = new ClassTable;
  return *t;
}

// The registered class object of rclsid with one reference taken, or null.
LPUNKNOWN registeredObject(REFCLSID rclsid) {
  auto& t = classes();
  std::lock_guard lock(t.mutex);
  for (const Registration& r : t.entries) {
    if (r.clsid == rclsid) {
      // Taken under the lock: otherwise a concurrent revoke could drop the table's reference,
      // perhaps the last, before the caller has its own.
      r.object->AddRef();
      return r.object;
    }
  }
  return nullptr;
}

}  // namespace

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  // A request for CLSCTX_LOCAL_SERVER alone ends here, even when a class object is registered.
  if (!(dwClsContext & CLSCTX_INPROC)) return REGDB_E_CLASSNOTREG;
  if (LPUNKNOWN object = registeredObject(rclsid)) {
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  char clsid[GUID_STRING_LENGTH + 1];
  StringFromGUID2(rclsid, clsid, sizeof clsid);
  std::string key = std::string("CLSID\\") + clsid + "\\InprocServer32";
  char value[MAX_REGVALUE + 1];
  LONG cb = sizeof value;
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), value, &cb) != ERROR_SUCCESS || !value[0])
    return REGDB_E_CLASSNOTREG;
  std::string path = kv::com::ResolveServerPath(value);
  if (path.empty()) return CO_E_DLLNOTFOUND;
  return kv::com::GetServerClassObject(path, rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<LPVOID*>(&factory));
  if (FAILED(hr)) return hr;
  // Guards the call below against a success code that came with no factory.
  if (!factory) return E_UNEXPECTED;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  factory->Release();
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD, DWORD, LPDWORD lpdwRegister) {
  if (!pUnk || !lpdwRegister) return E_INVALIDARG;
  auto& t = classes();
  std::lock_guard lock(t.mutex);
  pUnk->AddRef();
  *lpdwRegister = t.nextCookie++;
  t.entries.push_back({*lpdwRegister, rclsid, pUnk});
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister) {
  LPUNKNOWN object = nullptr;
  {
    auto& t = classes();
    std::lock_guard lock(t.mutex);
    for (auto it = t.entries.begin(); it != t.entries.end(); ++it) {
      if (it->cookie == dwRegister) {
        object = it->object;
        t.entries.erase(it);
        break;
      }
    }
  }
  if (!object) return CO_E_OBJNOTREG;
  // Released after the lock is gone, since a final Release may run a destructor that calls back
  // into this table, and std::mutex is not recursive.
  object->Release();
  return S_OK;
}

void CoFreeUnusedLibraries(void) { kv::com::FreeUnusedServers(); }
