// A small in-process server: one class whose objects answer IFakeValue with 42.
#include "tests/platform/com/fake_server.h"

#include <atomic>

namespace {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// IUnknown of an object of the server that answers IUnknown and `iid`: counted among the
// server's objects while it lives, deleted at its last Release.
template <class Interface, const IID& iid>
class Counted : public Interface {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    if (riid == IID_IUnknown || riid == iid) {
      *ppv = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 protected:
  Counted() { ++g_objects; }
  virtual ~Counted() { --g_objects; }

 private:
  std::atomic<ULONG> refs_{0};
};

// Interface riid of a new object; the object goes when it refuses riid.
template <class Object>
HRESULT HandOut(Object* object, REFIID riid, LPVOID* ppv) {
  object->AddRef();
  HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

class FakeValue final : public Counted<IFakeValue, IID_IFakeValue> {
 public:
  STDMETHODIMP_(LONG) Value() override { return 42; }
};

class Factory final : public Counted<IClassFactory, IID_IClassFactory> {
 public:
  STDMETHODIMP CreateInstance(LPUNKNOWN outer, REFIID riid, LPVOID* ppv) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    return HandOut(new FakeValue, riid, ppv);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    lock ? ++g_locks : --g_locks;
    return S_OK;
  }
};

}  // namespace

#ifndef KV_FAKE_SERVER_NO_EXPORT
extern "C" __attribute__((visibility("default"))) HRESULT DLLGETCLASSOBJECT(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (rclsid != CLSID_FakeServer) return CLASS_E_CLASSNOTAVAILABLE;
  return HandOut(new Factory, riid, ppv);
}
#endif

extern "C" __attribute__((visibility("default"))) HRESULT DLLCANUNLOADNOW() {
  return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}
