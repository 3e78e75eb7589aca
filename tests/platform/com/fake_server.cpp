// A small in-process server: one class whose objects answer IFakeValue with 42.
#include "tests/platform/com/fake_server.h"

#include <atomic>

namespace {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

class FakeValue final : public IFakeValue {
 public:
  FakeValue() { ++g_objects; }
  ~FakeValue() { --g_objects; }
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    if (riid == IID_IUnknown || riid == IID_IFakeValue) {
      *ppv = static_cast<IFakeValue*>(this);
      AddRef();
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
  STDMETHODIMP_(LONG) Value() override { return 42; }

 private:
  std::atomic<ULONG> refs_{0};
};

class Factory final : public IClassFactory {
 public:
  Factory() { ++g_objects; }
  ~Factory() { --g_objects; }
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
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
  STDMETHODIMP CreateInstance(LPUNKNOWN outer, REFIID riid, LPVOID* ppv) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* v = new FakeValue;
    v->AddRef();
    HRESULT hr = v->QueryInterface(riid, ppv);
    v->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    lock ? ++g_locks : --g_locks;
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{0};
};

}  // namespace

#ifndef KV_FAKE_SERVER_NO_EXPORT
extern "C" __attribute__((visibility("default"))) HRESULT DLLGETCLASSOBJECT(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (rclsid != CLSID_FakeServer) return CLASS_E_CLASSNOTAVAILABLE;
  auto* f = new Factory;
  f->AddRef();
  HRESULT hr = f->QueryInterface(riid, ppv);
  f->Release();
  return hr;
}
#endif

extern "C" __attribute__((visibility("default"))) HRESULT DLLCANUNLOADNOW() {
  return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}
