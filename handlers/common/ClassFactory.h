// The class factory of a handler module: IUnknown and IClassFactory on the factory itself, a
// reference count, the module's count of factories alive and its lock flag. Derived (a final
// class) supplies CreateInstance; it is deleted at its last Release.
#pragma once

#include "handlers/common/ComObject.h"
#include "handlers/common/ServerState.h"

namespace kv::handler {

template <class Derived>
class ClassFactory : public IClassFactory {
 public:
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    return QuerySelf<IClassFactory>(this, IID_IClassFactory, riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --m_refs;
    if (n == 0) delete static_cast<Derived*>(this);
    return n;
  }
  // Sets the module's lock flag to the argument (a flag, not a count).
  STDMETHODIMP LockServer(BOOL fLock) override {
    Server().locked = fLock;
    return S_OK;
  }

 protected:
  explicit ClassFactory(REFCLSID clsid) : m_clsid(clsid) { ++Server().factories; }
  ~ClassFactory() { --Server().factories; }

  ULONG m_refs = 0;
  CLSID m_clsid;  // the class id asked for in DllGetClassObject
};

}  // namespace kv::handler
